#pragma once
// The strip's edit row: the player's less used sound settings, folded away under the strip's
// player controls until the musician opens it. Sends, drive and ducking as knobs; pitch, fine
// tuning, fades and the gate's release as number fields; gate, poly, pitched playback, sidechain
// source, loop-follows-roll and the fixed sample tempo as toggles; and the roll's length. Each
// control writes its field of the bound player directly and a double-click on a knob, a field or
// a toggle returns it to the player's default.

#include "corvel/ui/widgets/Knob.h"
#include "corvel/ui/widgets/NumField.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/SelectField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <string>

namespace corvel
{
struct PlayerState;
}

namespace corvel::ui
{
class MapRegistry;

class StripEditRow : public juce::Component
{
public:
    explicit StripEditRow(juce::Colour colour);

    corvel::PlayerState* player = nullptr;
    /** The roll's length changed: the strip shows the notes over the new loop. */
    std::function<void()> onRollLengthChanged;

    /** The height the row takes when open. */
    static constexpr int kHeight = 151;

    Knob delay, reverb, drive, duck;
    NumField pitch, fine, fadeIn, fadeOut, release;
    Pill gate, poly, pitched, sidechainSource, follow, fixedTempo;
    SelectField rollLength;

    /** The roll lengths in bars × 100 that the ROLL field offers; 0 is the part's own length. */
    static const std::array<int, 6>& rollLengths();

    /** Reads the bound player into the controls. */
    void refresh();
    void registerMapTargets(MapRegistry& registry, const std::string& prefix, const std::string& group);

    void resized() override;

private:
    void toggle(Pill& pill, std::atomic<bool> corvel::PlayerState::*field, bool defaultValue);
};
} // namespace corvel::ui
