#pragma once
// The I/O settings page: the audio device (JUCE's selector), which MIDI inputs are open (one
// switch per controller), the MIDI output, and the clock and echo switches. It keeps nothing of
// its own: every control goes to the MIDI router and the MIDI routing table, and the page shows
// what they then hold. Device lists come from the router's ports, polled every 250 ms while the
// page is shown.

#include "corvel/midi/MidiMatrix.h"
#include "corvel/midi/MidiRouter.h"
#include "corvel/ui/settings/LivePageTimer.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/SelectField.h"
#include "corvel/ui/widgets/Theme.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace corvel::ui
{
class IoPage : public juce::Component
{
public:
    static constexpr int kTimerMs = 250;

    IoPage(juce::AudioDeviceManager& devices, MidiRouter& router, MidiMatrix& routing);

    /** Rebuilds the chips when the MIDI inputs changed, then mirrors the router. */
    void refresh();

    struct Chip
    {
        juce::String device; // as the system spells it
        std::unique_ptr<Pill> pill;
    };
    const std::vector<Chip>& chips() const { return inputChips; }

    SelectField outputChoice{ theme::colours().blue };
    Pill sendClockButton{ "SEND CLOCK", theme::colours().blue };
    Pill followClockButton{ "FOLLOW CLOCK", theme::colours().blue };
    Pill echoNotesButton{ "ECHO NOTES", theme::colours().blue };
    juce::AudioDeviceSelectorComponent& deviceSelector() { return *selector; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    MidiRouter& router;
    MidiMatrix& routing;
    std::unique_ptr<juce::AudioDeviceSelectorComponent> selector;
    std::vector<Chip> inputChips;
    juce::StringArray knownInputs;
    juce::Rectangle<int> audioLabel, midiLabel, inLabel, outLabel, emptyMessage, separator;

    void applyInputs();
    void syncControls();
    void chooseOutput(int index);

    // Last, so that it stops before the members its steps read go.
    LivePageTimer live{ *this, kTimerMs, [this] { refresh(); }, [this] { refresh(); } };
};
} // namespace corvel::ui
