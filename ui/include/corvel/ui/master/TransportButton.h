#pragma once
// The play button: green "►" while stopped, amber "‖" while playing.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class TransportButton : public juce::Component
{
public:
    TransportButton();

    std::function<void()> onClick;

    /** Set these, then repaint. */
    bool playing = false;
    bool dimmed = false;

    void paint(juce::Graphics& g) override;
    /** Repaints: a disabled control is drawn faded. */
    void enablementChanged() override;
    void mouseUp(const juce::MouseEvent& e) override;
};
} // namespace corvel::ui
