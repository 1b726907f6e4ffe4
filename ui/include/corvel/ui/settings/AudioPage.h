#pragma once
// The AUDIO settings page: the default input every player uses, and per player its own input
// ("glue"), a live input meter and a HEAR switch that monitors it. It edits the input routing
// table and saves it at once; monitoring is never saved.

#include "corvel/midi/InputMatrix.h"
#include "corvel/ui/settings/BankColumns.h"
#include "corvel/ui/settings/LivePageTimer.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/SelectField.h"
#include "corvel/ui/widgets/Theme.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace corvel::ui
{
class AudioPage : public juce::Component
{
public:
    static constexpr int kTimerMs = 41;

    AudioPage(juce::AudioDeviceManager& devices, InputMatrix& inputs);

    /** Re-reads the device's input count and the table: choices, HEAR switches, MUTE ALL. */
    void refresh();
    /** One timer step: HEAR and MUTE ALL lit from the table, and a repaint for the meters. */
    void tick();

    /** "IN k+1", with " · " and the device's name for the channel when it has one of its own. */
    static juce::String monoLabel(int first, const juce::StringArray& channelNames);
    /** "IN k+1+k+2". */
    static juce::String pairLabel(int first);

    struct MeterBar
    {
        juce::Rectangle<int> area; // empty: no bar
        juce::Colour colour;
    };
    /** The bar a meter shows for `level` (negative: none). */
    static MeterBar meterBar(juce::Rectangle<int> meter, float level);

    SelectField defaultChoice{ theme::colours().blue };
    Pill muteAllButton{ "MUTE ALL", theme::colours().red };
    std::array<std::unique_ptr<SelectField>, InputMatrix::kPlayers> playerChoices;
    std::array<std::unique_ptr<Pill>, InputMatrix::kPlayers> hearButtons;

    int channelCount() const { return channels; }
    bool isHearing() const { return hearing; }
    juce::String statusText() const;
    juce::Rectangle<int> meterBounds(int player) const { return meters[(size_t) player]; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::AudioDeviceManager& devices;
    InputMatrix& inputs;
    int channels = 0;
    bool hearing = false;
    BankColumns columns;
    std::array<juce::Rectangle<int>, InputMatrix::kPlayers> meters;
    juce::Rectangle<int> defaultLabel, statusBox, hintBox, glueLabel, monitorBox, separator;

    ChannelPair pairAt(int index, int offset) const;
    void chooseDefault(int index);
    void choosePlayer(int player, int index);
    bool computeHearing() const;

    // Last, so that it stops before the members its steps read go.
    LivePageTimer live{ *this, kTimerMs, [this] { refresh(); }, [this] { tick(); } };
};
} // namespace corvel::ui
