#pragma once
// The strip's instrument button: the instrument's label and a chevron, filled with the colour
// while hovered or while its menu is open. A label too wide is never cut inside a word: a short
// name, a smaller font or its first whole words stand in.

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

    struct Label
    {
        juce::String text;
        float height; // of the bold font it is drawn in
    };
    /** What paint shows at the current width: the name at full size when it fits, else the
        short name (when set) at full size, else the name in a smaller font (down to 10), else
        the longest head of it that ends with a whole word and fits, else the short name
        smaller. */
    Label shownLabel() const;
    juce::String shownText() const;

    void paint(juce::Graphics& g) override;
    /** Repaints: a disabled control is drawn faded. */
    void enablementChanged() override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    /** The width the label is drawn in, left of the chevron. */
    int textWidth() const;
};
} // namespace corvel::ui
