#pragma once
// One chip of the strip's view row: a short text on a translucent backdrop, tinted while on.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class ViewChip : public juce::Component
{
public:
    ViewChip(juce::String text, juce::Colour colour);

    std::function<void()> onClick;

    /** Set these, then repaint. */
    juce::String text;
    bool on = false;
    juce::Colour colour;

    void paint(juce::Graphics& g) override;
    /** Repaints: a disabled control is drawn faded. */
    void enablementChanged() override;
    void mouseUp(const juce::MouseEvent& e) override;
};
} // namespace corvel::ui
