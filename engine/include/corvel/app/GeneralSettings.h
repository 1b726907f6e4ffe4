#pragma once

#include <juce_core/juce_core.h>

namespace corvel
{
/** The small process-wide record kept in "general.json" in the app-data folder. */
struct GeneralSettings
{
    bool editRowOpen = false;
    int gridIndex = 2; // 0..5
    bool bounceMp3 = false;
    juce::String bounceFolder;

    /** The instance, loaded on first use from any thread; afterwards used on the message thread. */
    static GeneralSettings& get();

    /** Resets to defaults and reads general.json; missing keys keep their defaults. */
    void load();

    /** Writes general.json (CR LF, keys in field order) through a temporary file; returns false
        when it could not be written, leaving the old file in place. */
    bool save() const;

    static juce::File file();
};
} // namespace corvel
