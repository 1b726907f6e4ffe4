#pragma once
// The horizontal value bar of the strip rails and the roll row: a press or drag sets the value
// from the pointer's x. Bipolar bars put the origin at the centre and snap to it within 3 px.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class HFader : public juce::Component
{
public:
    HFader(juce::String label, juce::Colour colour);

    std::function<void(float)> onChange;
    std::function<void()> onPress;
    /** When set, a double-click calls it instead of moving the value. */
    std::function<void()> onDoubleClick;
    std::function<juce::String(float)> valueText;

    /** Set these, then repaint. */
    juce::String label;
    juce::Colour colour;
    juce::Colour labelColour; // `text` at construction
    int bipolar = 0;          // 1: origin at the centre, snapping to it
    int compact = 0;          // 1: short end ticks, label left and value right

    /** Clamps into [0, 1]; does nothing when nearly equal to the value; calls onChange only when
        `notify` is set. A NaN is ignored. */
    void setValue(float v, bool notify);
    float getValue() const { return value; }

    void setTextHeight(float height);
    float getTextHeight() const { return textHeight; }

    /** The value a pointer at x gives: x over the width, or exactly 0.5 near a bipolar centre. */
    float positionAt(float x) const;

    void paint(juce::Graphics& g) override;
    /** Repaints: a disabled control is drawn faded. */
    void enablementChanged() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

private:
    float value = 0.0f;
    float textHeight = 8.0f;
};
} // namespace corvel::ui
