#pragma once
// A square button showing a glyph text or a painted icon. Dimmed buttons are faded but still fire.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class IconButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    using Painter = std::function<void(juce::Graphics&, juce::Rectangle<float>, juce::Colour)>;

    IconButton(juce::String glyph, float textHeight, juce::Colour colour);

    std::function<void()> onClick;

    /** Set these, then repaint. */
    juce::String glyph;
    float textHeight;
    juce::Colour colour;
    bool lit = false;
    bool dimmed = false; // faded; clicks still fire
    bool tinted = false; // the colour as a translucent fill
    bool solid = false;  // filled with the colour; wins over lit
    bool badge = false;  // a small square at the top right

    /** Draws `painter` inside the bounds shrunk by `inset` in place of the glyph text. */
    void setIcon(Painter painter, float inset);

    void paint(juce::Graphics& g) override;
    /** Repaints: a disabled control is drawn faded. */
    void enablementChanged() override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    Painter icon;
    float iconInset = 0.0f;
};
} // namespace corvel::ui
