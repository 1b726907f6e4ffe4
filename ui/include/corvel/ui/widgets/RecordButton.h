#pragma once
// The round record button. It knows nothing of recording: the owner sets what it shows (armed,
// recording, a count-in number) and repaints it; a release inside calls onClick.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class RecordButton : public juce::Component, public juce::TooltipClient
{
public:
    RecordButton();

    std::function<void()> onClick;
    /** The tip, asked for each time it shows (none when empty). */
    std::function<juce::String()> tooltip;
    juce::String getTooltip() override { return tooltip ? tooltip() : juce::String(); }

    /** Set these, then repaint. */
    bool armed = false;     // a recording waits to start
    bool recording = false; // wins over armed
    int count = 0;          // shown in place of the symbol from 1 up

    void paint(juce::Graphics& g) override;
    /** Repaints: a disabled control is drawn faded. */
    void enablementChanged() override;
    void mouseUp(const juce::MouseEvent& e) override;
};
} // namespace corvel::ui
