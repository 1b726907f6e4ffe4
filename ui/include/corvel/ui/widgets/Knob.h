#pragma once
// A rotary control with a label. Dragging up raises it; a right press or a double-click resets
// it to its default. While hovered the label row shows valueText of the value.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class Knob : public juce::Component
{
public:
    Knob(juce::String label, float min, float max, float defaultValue, juce::Colour colour);

    std::function<juce::String(float)> valueText;
    std::function<void(float)> onChange;

    /** Set these, then repaint. */
    juce::String label;
    juce::Colour colour;
    juce::Colour labelColour;    // `textFaint` at construction
    bool labelBelow = true;      // the label row under the knob, else above it
    bool reserveValueRow = true; // keep a label row for valueText even without a label
    bool fastDrag = false;       // the whole range in 64 px (640 with Shift) instead of 160 (640)

    /** Clamps into [min, max]; does nothing when nearly equal to the value; calls onChange only
        when `notify` is set. A NaN is ignored. */
    void setValue(float v, bool notify);
    float getValue() const { return value; }
    float getMinimum() const { return minimum; }
    float getMaximum() const { return maximum; }
    float getDefault() const { return defaultValue; }

    void paint(juce::Graphics& g) override;
    /** Repaints: a disabled control is drawn faded. */
    void enablementChanged() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;

private:
    float minimum, maximum, defaultValue, value;
    float dragStartValue = 0.0f;
    juce::Point<float> downPosition;
};
} // namespace corvel::ui
