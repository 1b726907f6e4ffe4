#pragma once
// A small square-cornered text toggle or button. Fires onClick on a release inside while enabled;
// when onDoubleClick is set, the second release of a double-click fires it instead.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class Pill : public juce::Component
{
public:
    Pill(juce::String caption, juce::Colour colour);

    std::function<void()> onClick;
    /** Takes the place of onClick on the second click of a double-click (the first still clicks). */
    std::function<void()> onDoubleClick;

    /** Set these, then repaint. */
    bool outlined = false; // shows the colour as an outline
    bool enabled = true;   // off: faded, and releases do nothing
    bool struck = false;   // a diagonal stroke over the content
    int glyph = 0;         // 0 the caption, 1 the keys icon
    juce::Colour colour;

    /** Repaints only when the text differs. */
    void setText(juce::String text);
    const juce::String& getText() const { return caption; }

    /** The on state of a toggle; repaints only on a change. */
    void setLit(bool shouldBeLit);
    bool isLit() const { return lit; }

    /** The caption's largest height; repaints unless nearly equal to the old one. */
    void setFontSize(float size);
    float getFontSize() const { return fontSize; }

    void paint(juce::Graphics& g) override;
    /** Repaints: a disabled control is drawn faded. */
    void enablementChanged() override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    juce::String caption;
    float fontSize = 9.0f;
    bool lit = false;
};
} // namespace corvel::ui
