#pragma once
// One player's control set, built into a parent component that owns the painting around it: the
// crate stepper, the tempo field, the roll length and the slice step, and the record button. The
// strip and the edit window each hold one and rebind it by setting `strip` and `player`.

#include "corvel/ui/strip/Stepper.h"
#include "corvel/ui/widgets/NumField.h"
#include "corvel/ui/widgets/RecordButton.h"
#include "corvel/ui/widgets/SelectField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel
{
struct PlayerState;
}

namespace corvel::ui
{
class MapRegistry;

class PlayerControls
{
public:
    static constexpr int kCrateWidth = 45, kCrateHeight = 26;

    PlayerControls(juce::Component& parent, int strip, juce::Colour colour);

    int strip = 0;
    corvel::PlayerState* player = nullptr;
    juce::Colour colour;

    // The four hooks the parent fills, in this order.
    std::function<void()> onLayoutChanged;
    std::function<void()> onRepaint;
    std::function<void()> onWaveformRepaint;
    std::function<void()> onSliceGridChanged; // after a new sliceGridDiv32 was stored

    /** A step through the player's crate (-1 back, +1 on). */
    std::function<void(int step)> onCrateStep;
    /** A typed tempo (not a dragged one) that rounds to 40..300; returns whether it was saved to the library. */
    std::function<bool(int bpm)> onTempoSaved;
    /** The record button. */
    std::function<void()> onRecord;
    /** "Free" chosen in LEN: the owner's waveform view turns a loop length into the play range
        it shows (`WaveformView::releaseLoopLength`), so the loop keeps sounding where it was. */
    std::function<void()> onReleaseLoopLength;

    Stepper crate;
    NumField tempo;
    SelectField length;
    SelectField step;
    RecordButton record;

    /** Adds the controls to the parent. */
    void build(juce::Component& parent);
    /** Places the controls in rows of rowHeight; the name area takes what is left of the first row. */
    void layout(juce::Rectangle<int> area, int rowHeight);
    /** The set's own decorations (row captions) inside the parent's paint. */
    void paint(juce::Graphics& g);
    void setVisible(bool visible);
    /** Reads the bound player into the controls. */
    void refresh();
    void setMasterBpm(double bpm);
    /** Re-reads the player's roll length into the length field, shown in its short form
        ("FREE", "ALL", "1/4", "2"); the menu offers the long labels. */
    void readBarLength();
    /** The instrument the strip shows (family 0..7, instrument -1 for none, the musician's own
        name): the family the crate buttons step through when there is no crate. */
    void setInstrument(int family, int instrument, const std::string& ownName);
    int family() const { return familyShown; }
    int instrument() const { return instrumentShown; }
    const std::string& ownInstrument() const { return ownName; }
    /** Registers tempo, length, step, record and the crate's two steps under the prefix. */
    void registerMapTargets(MapRegistry& registry, const std::string& prefix, const std::string& group);
    /** What the record button shows: armed (waiting for its bar), recording, and the count-in
        beat from 1 up (0 for none). Repaints only on a change. */
    void setRecording(bool armed, bool recording, int countIn);

    juce::Rectangle<int> nameArea() const { return nameBox; }
    double masterBpm() const { return master; }

private:
    juce::Rectangle<int> nameBox;
    juce::Rectangle<int> lengthCaption, stepCaption;
    double master = 124.0;
    int familyShown = 0, instrumentShown = -1;
    std::string ownName;

    void showLength(int barsX100);
};
} // namespace corvel::ui
