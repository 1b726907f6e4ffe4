#pragma once
// The vertical volume fader with its level meter beside it. Press or drag sets the value from the
// pointer's height (top 1, bottom 0); the owner feeds the meter with setMeter.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class Fader : public juce::Component
{
public:
    explicit Fader(juce::Colour colour);

    std::function<void(float)> onChange;
    juce::Colour colour;

    /** Clamps into [0, 1]; does nothing when nearly equal to the value; calls onChange only when
        `notify` is set. A NaN is ignored. */
    void setValue(float v, bool notify);
    float getValue() const { return value; }

    /** Takes the current meter level. The peak holds the highest level and falls faster on every
        call below it. Repaints only the meter's well, and only when the level or the peak moved
        by more than 0.002. */
    void setMeter(float level);
    float getLevel() const { return level; }
    float getPeak() const { return peak; }

    /** The meter's well beside the rail, the whole height of the fader. */
    juce::Rectangle<int> meterWell() const;

    void paint(juce::Graphics& g) override;
    /** Repaints: a disabled control is drawn faded. */
    void enablementChanged() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

private:
    static constexpr int kWellX = 16, kWellWidth = 5;
    float value = 0.85f;
    float level = 0.0f;
    float peak = 0.0f;
    float peakFall = 0.0f;

    void setFromPointer(float y);
};
} // namespace corvel::ui
