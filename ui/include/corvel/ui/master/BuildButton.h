#pragma once
// The CREATE button: the wide zone starts a build with the prompt's brief, the 24 px zone at
// its right end opens and closes the CREATE panel.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class BuildButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    using Painter = std::function<void(juce::Graphics&, juce::Rectangle<float>, juce::Colour)>;
    static constexpr int kSettingsWidth = 24;

    BuildButton();

    std::function<void()> onCreate;
    std::function<void()> onSettings;

    juce::String createTip, settingsTip;
    Painter settingsIcon;
    float settingsIconInset = 0.0f;

    /** Each repaints only on a change. */
    void setBusy(bool on);
    void setSettingsOpen(bool on);
    void setSettingsChanged(bool on);
    bool isBusy() const { return busy; }
    bool isSettingsOpen() const { return settingsOpen; }
    bool isSettingsChanged() const { return settingsChanged; }

    /** The zone at x: true for the settings zone. */
    bool inSettingsZone(float x) const;

    void paint(juce::Graphics& g) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    juce::String getTooltip() override;

private:
    bool busy = false, settingsOpen = false, settingsChanged = false;
};
} // namespace corvel::ui
