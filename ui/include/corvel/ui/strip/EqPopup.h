#pragma once
// The strip's "EQ shape…" pop-up: the high-pass Q, the mid frequency (80 Hz to 8 kHz) and the
// low-pass Q of one player, written straight into its live settings.

#include "corvel/ui/widgets/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace corvel
{
struct PlayerState;
}

namespace corvel::ui
{
class EqPopup : public juce::Component
{
public:
    EqPopup(corvel::PlayerState& player, juce::Colour colour);

    /** HP Q, MID and LP Q, in that order. */
    const std::vector<std::unique_ptr<Knob>>& knobs() const { return dials; }

    /** The mid frequency a MID position gives: 80 × 100^position, position clamped to 0..1. */
    static float midFrequency(float position);

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    corvel::PlayerState& player;
    std::vector<std::unique_ptr<Knob>> dials;
};
} // namespace corvel::ui
