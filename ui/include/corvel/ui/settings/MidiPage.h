#pragma once
// The MIDI settings page: the default MIDI input, and per player which open controller and
// channel plays it, with a light that flashes when a routed message arrives. It edits the MIDI
// routing table and saves it at once; the table keeps the routes the MIDI input thread reads.

#include "corvel/midi/MidiMatrix.h"
#include "corvel/ui/settings/BankColumns.h"
#include "corvel/ui/settings/LivePageTimer.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/SelectField.h"
#include "corvel/ui/widgets/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace corvel::ui
{
class MidiPage : public juce::Component
{
public:
    static constexpr int kTimerMs = 41;
    static constexpr int kItemsPerDevice = 17; // omni and channels 1..16

    explicit MidiPage(MidiMatrix& routing);

    /** Re-reads the table: the choices' items and selections, the status. */
    void refresh();

    /** "OMNI" for 0, "CH c" for 1..16. */
    static juce::String channelLabel(int channel);

    /** One timer step: decays the lights, refreshes when the open inputs changed, repaints. */
    void tick();

    SelectField defaultChoice{ theme::colours().blue };
    Pill clearAllButton{ "CLEAR ALL", theme::colours().red };
    std::array<std::unique_ptr<SelectField>, MidiMatrix::kPlayers> playerChoices;

    /** The status text and whether it warns. */
    juce::String statusText() const;
    /** Where player p's light is drawn. */
    juce::Rectangle<int> lightBounds(int player) const { return lights[(size_t) player]; }
    juce::Rectangle<int> numberBounds(int player) const { return columns.numberBoxes[(size_t) player]; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    MidiMatrix& routing;
    int openCount = 0;
    BankColumns columns;
    std::array<juce::Rectangle<int>, MidiMatrix::kPlayers> lights;
    juce::Rectangle<int> defaultLabel, statusBox, hintBox, routeLabel, separator;

    std::vector<std::string> otherDevices() const;
    void chooseDefault(int index);
    void choosePlayer(int player, int index);
    void saveAndRefresh();

    // Last, so that it stops before the members its steps read go.
    LivePageTimer live{ *this, kTimerMs, [this] { refresh(); }, [this] { tick(); } };
};
} // namespace corvel::ui
