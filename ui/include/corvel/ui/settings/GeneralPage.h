#pragma once
// The GENERAL settings page: a manual update check, DARK or LIGHT, how a new player strip starts
// (edit row open or shut, its snap grid), and a preview of the theme's text styles and the two
// identity colour ramps. It keeps no settings of its own: the theme stores "display.txt", the
// strip choices live in general.json.

#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/SelectField.h"
#include "corvel/ui/widgets/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class GeneralPage : public juce::Component
{
public:
    /** Starts an update check and calls the given function on the message thread when it is over. */
    using UpdateLauncher = std::function<void(std::function<void()> done)>;

    GeneralPage();

    /** "APPLY TO ALL 8 NOW": the owner brings the strips on screen in line with the settings. */
    std::function<void()> onApply;

    /** Without a launcher (a plug-in) the UPDATES block is neither laid out nor drawn. */
    void setUpdateLauncher(UpdateLauncher launcher);
    bool isChecking() const { return checking; }

    Pill darkButton{ "DARK", theme::colours().blue };
    Pill lightButton{ "LIGHT", theme::colours().blue };
    Pill openButton{ "OPEN", theme::colours().blue };
    Pill shutButton{ "SHUT", theme::colours().blue };
    Pill applyButton{ "APPLY TO ALL 8 NOW", theme::colours().blue };
    Pill checkButton{ "CHECK FOR UPDATES", theme::colours().blue };
    SelectField gridChoice{ theme::colours().blue };

    /** The grid names by index 0..5. */
    static const juce::StringArray& gridNames();

    /** Where the player ramp (0) and the effect ramp (1) are drawn, and the preview panel. */
    juce::Rectangle<int> rampBounds(int which) const { return which == 0 ? playerRamp : effectRamp; }
    juce::Rectangle<int> previewBounds() const { return preview; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    UpdateLauncher updateLauncher;
    bool checking = false;

    juce::Rectangle<int> updatesHeading, versionLine, appearanceHeading, appearanceText, playerHeading, playerText,
        editRowLabel, gridLabel, previewHeading, preview, rampsHeading, playerRamp, effectRamp;

    void chooseMode(int mode);
    void setEditRowOpen(bool open);
    void syncStripChoices();
    void startCheck();
};
} // namespace corvel::ui
