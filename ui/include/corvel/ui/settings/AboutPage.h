#pragma once
// The ABOUT settings page: the product and its version, a manual update check, the diagnostics
// row (copy the log to the clipboard, show the log file) and the notices of the software this
// build holds, with the privacy statement.

#include "corvel/ui/settings/PanelButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class AboutPage : public juce::Component
{
public:
    AboutPage();

    /** Runs an update check and calls the done call when it has finished; hidden while empty. */
    void setCheckForUpdates(std::function<void(std::function<void()>)> fn);

    /** The notices, one constant text. */
    static juce::String noticesText();

    PanelButton checkButton{ "CHECK FOR UPDATES", false };
    PanelButton copyButton{ "COPY DIAGNOSTICS", false };
    PanelButton logButton{ "SHOW LOG FILE", false };
    juce::TextEditor aboutText;

    bool isChecking() const { return checking; }
    const juce::String& getDiagnosticsNote() const { return diagnosticsNote; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    std::function<void(std::function<void()>)> onCheckForUpdates;
    bool checking = false;
    juce::String diagnosticsNote;
    juce::Rectangle<int> headerBox, diagnosticsBox;

    void startCheck();
    void copyDiagnostics();
    void showLogFile();
};
} // namespace corvel::ui
