#pragma once
// Points the app-data folder at a fresh temporary folder for the life of the object, so a test
// never reads or writes the musician's real settings.

#include <juce_core/juce_core.h>

namespace corvel::test
{
class TempAppData
{
public:
    TempAppData();
    ~TempAppData();
    TempAppData(const TempAppData&) = delete;
    TempAppData& operator=(const TempAppData&) = delete;

    /** The temporary config base; the app-data folder is base().getChildFile("Corvel"). */
    juce::File base() const { return root.getChildFile("config"); }
    juce::File appData() const { return base().getChildFile("Corvel"); }
    juce::File home() const { return root.getChildFile("home"); }
    /** The temporary $XDG_DATA_HOME (the user's data folder, apart from the app-data folder). */
    juce::File dataHome() const { return root.getChildFile("data"); }

private:
    juce::File root;
    juce::String oldConfig, oldHome, oldData;
    bool hadConfig = false, hadHome = false, hadData = false;
};
} // namespace corvel::test
