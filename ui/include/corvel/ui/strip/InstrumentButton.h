#pragma once
// The strip's instrument button: the instrument's label and a chevron, filled with the colour
// while hovered or while its menu is open. A short name stands in when the label does not fit.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class InstrumentButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    InstrumentButton();

    std::function<void()> onClick;

    /** Set these, then repaint. */
    juce::String name;
    juce::String shortName;
    juce::Colour colour;
    bool open = false; // while its menu is showing

    /** The text paint shows at the current width: the short name when the name does not fit. */
    juce::String shownText() const;

    void paint(juce::Graphics& g) override;
    /** Repaints: a disabled control is drawn faded. */
    void enablementChanged() override;
    void mouseUp(const juce::MouseEvent& e) override;
};
} // namespace corvel::ui
