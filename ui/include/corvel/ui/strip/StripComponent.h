#pragma once
// The strip of one player in the main window: its number and sample name, one view that shows
// the waveform or the note roll (the wave/roll switch chooses), the play mode, the player
// controls, the volume fader with its meter and the FILTER knob. Settings are written straight into the bound `PlayerState`; what needs the
// window (loading, recording, the crate, slices) goes out through the callbacks.

#include "corvel/session/Note.h"
#include "corvel/ui/strip/CopyableName.h"
#include "corvel/ui/strip/InstrumentButton.h"
#include "corvel/ui/strip/PlayerControls.h"
#include "corvel/ui/strip/StripEditRow.h"
#include "corvel/ui/strip/StripRoll.h"
#include "corvel/ui/strip/ViewSwitch.h"
#include "corvel/ui/strip/WaveformView.h"
#include "corvel/ui/widgets/Fader.h"
#include "corvel/ui/widgets/IconButton.h"
#include "corvel/ui/widgets/Knob.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/SelectField.h"
#include "corvel/ui/widgets/ViewChip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace corvel
{
struct PlayerState;
}

namespace corvel::ui
{
class MapRegistry;

class StripComponent : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    /** A drag of the player starts once the pointer is this far from the press. */
    static constexpr int kDragThreshold = 5;
    static constexpr int kHeaderHeight = 24;
    /** The fader and the rail: their full height, and the least that keeps the four knobs
        usable (about 32 px each) when the edit row opens in a low window. */
    static constexpr int kRailHeight = 200, kRailLeast = 136;
    /** The view's height before the rail gives way (the waveform's place of old). */
    static constexpr int kViewWanted = 96;

    StripComponent(int strip, juce::Colour colour);
    ~StripComponent() override;

    const int strip;
    const juce::Colour colour;
    int playerIndex = 0;
    corvel::PlayerState* player = nullptr;
    bool selected = false; // set by the window, painted here

    std::function<void(int strip, const juce::File& file)> onFileDropped;
    std::function<void(int strip)> onSelect;
    std::function<void(int strip)> onRecord;
    /** A click on the empty waveform place: the musician picks a sample file. */
    std::function<void(int strip)> onPickSample;
    /** The instrument button, with the button's area on the screen. */
    std::function<void(int strip, juce::Rectangle<int> screenArea)> onInstrumentMenu;
    /** A click on the number badge: the player starts or stops. */
    std::function<void(int strip)> onLaunch;
    std::function<void(int strip, int step)> onCrateStep;
    /** The play mode or the slice settings changed, so the player's slices are rebuilt. */
    std::function<void(int strip)> onSlicesChanged;
    /** A typed tempo for the library; asked only while `hasLibraryRow` says the sample has a row. */
    std::function<bool(int strip, int bpm)> onTempoSaved;
    /** Whether the strip's sample has a row in the library (unset: taken as yes). */
    std::function<bool(int strip)> hasLibraryRow;
    /** The gear menu's "Edit sample metadata…" (enabled with a library row). */
    std::function<void(int strip)> onEditSampleMeta;
    /** The waveform's slice edits: a marker dragged, or a double-click (position, slice or -1). */
    std::function<void(int strip, int slice, float position)> onSliceMove;
    std::function<void(int strip, float position, int slice)> onSliceDoubleClick;

    /** Shows player `index` (0..23) with its state. */
    void bind(int index, corvel::PlayerState* state);
    /** The sample the waveform shows (null: the drop hint instead). */
    void setSample(corvel::SamplePtr sample);
    WaveformView* waveformView() { return waveform.get(); }
    /** The sample's name in the header; empty shows the drop hint. */
    void setSampleName(const juce::String& name, bool warning = false);
    const juce::String& sampleName() const { return name; }
    /** How long the header shows "saved … BPM" or a failed save over the name. */
    static constexpr int kFlashMs = 1800;
    void setNotes(const NoteList& notes, double loopBeats);
    /** The slice points for the waveform view (fractions of the sample); sliced: editable. */
    void setSlices(std::vector<float> points, bool sliced);
    const std::vector<float>& slicePoints() const { return slices; }
    void setInstrument(int family, int instrument, const std::string& ownName);
    int family() const { return familyShown; }
    int instrument() const { return instrumentShown; }
    /** The routing badges: the audio input ("IN 1", "IN 1-2", empty for none) lit while heard,
        and the MIDI link ("MIDI 3", "MIDI ALL", empty for none) marked when its device is missing. */
    void setRouting(const juce::String& input, bool heard, const juce::String& midi, bool midiMissing);
    const juce::String& inputBadge() const { return inputText; }
    const juce::String& midiBadge() const { return midiText; }
    void setMasterBpm(double bpm) { controls.setMasterBpm(bpm); }
    /** The waveform's snapping and its grid (an index of gridChoices, clamped to 0..5). */
    void setSnap(bool on, int gridIndex);
    bool snapOn() const { return snap; }
    int gridIndex() const { return grid; }
    /** The grid choices in bars: 1/4, 1/8, 1/16, 1/3, 1/6 and 1 bar. */
    static float gridStepBars(int gridIndex);
    /** The waveform's zoom chips: in by 1.6 around the start marker, out by 1.6 around the middle. */
    void zoomIn();
    void zoomOut();
    /** Registers the strip's controls (and its player controls) as prefix + suffix in the group;
        every strip uses the same suffixes. */
    void registerMapTargets(MapRegistry& registry, const std::string& prefix, const std::string& group);
    /** The gear menu's items ("EQ shape…"); what a pick does is `gearMenuPicked`. */
    juce::PopupMenu gearMenu() const;
    void gearMenuPicked(int itemId);
    static constexpr int kEqShapeItem = 1, kEditMetaItem = 2;
    /** Of the dropped paths, the first with an audio extension, else the first: a folder or a
        file that is not audio still reaches the window, which says why it cannot load it. */
    static juce::String fileToLoad(const juce::StringArray& files);

    /** The view shows the note roll (true) or the waveform. Each time the strip is bound, the
        mode changes or a part arrives or goes, it shows the roll of a one-shot with a part, and
        otherwise the waveform (a slice set's is where its slices are edited); the switch
        chooses in between. A loop player without notes has no roll to show. */
    void showRoll(bool roll);
    bool rollShown() const { return rollOn; }
    bool rollAvailable() const;
    juce::Rectangle<int> viewArea() const { return view; }

    /** Opens or folds the edit row (the less used sound settings), laying the strip out again
        when that changes. */
    void setEditRowOpen(bool open);
    bool isEditRowOpen() const { return editOpen; }
    /** The badge's play state as last shown: stopped, armed (waiting for its bar) or running. */
    uint8_t shownPlayState() const { return shownRunState; }

    /** Brings every control in line with the player and repaints. */
    void refresh();
    /** From the window's timer: meter, playhead and the record button's state. */
    void tick(double rollBeat, bool armed, bool recording, int countIn);

    /** Where the waveform view goes. */
    juce::Component& waveformSlot() { return wave; }

    StripRoll roll;
    PlayerControls controls;
    SelectField mode;
    Fader volume;
    Knob filter;
    /** The rail's EQ gains, low, mid and high (positions through eqGainDb). */
    Knob eqLow, eqMid, eqHigh;
    CopyableName nameLabel;
    IconButton gear;
    InstrumentButton instrumentButton;
    StripEditRow editRow;
    Pill editToggle;
    ViewSwitch viewSwitch;
    /** The view-chip row over the waveform: zoom out, zoom in, snap ("G") and the grid. */
    ViewChip zoomOutChip, zoomInChip, snapChip;
    SelectField gridField;

    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    void fileDragEnter(const juce::StringArray& files, int x, int y) override;
    void fileDragExit(const juce::StringArray& files) override;

private:
    /** The waveform's place; a click on it while no sample is loaded picks one. */
    struct WaveSlot : public juce::Component
    {
        std::function<void()> onClick;
        void mouseUp(const juce::MouseEvent& e) override
        {
            if (onClick && contains(e.getPosition()))
                onClick();
        }
    };
    WaveSlot wave;
    std::unique_ptr<WaveformView> waveform; // made for each player the strip shows
    corvel::SamplePtr shownSample;
    struct ChildPresses : public juce::MouseListener
    {
        explicit ChildPresses(StripComponent* strip) : owner(strip) {}
        StripComponent* owner;
        std::function<void()> onPress;
        void mouseDown(const juce::MouseEvent& e) override;
        void mouseDrag(const juce::MouseEvent& e) override;
        void mouseDoubleClick(const juce::MouseEvent& e) override;
    };
    ChildPresses childPresses{ this };
    juce::String name;
    bool nameWarning = false;
    std::vector<float> slices;
    bool slicedView = false;
    int familyShown = 0, instrumentShown = -1;
    juce::String inputText, midiText;
    bool inputHeard = false, midiMissingShown = false;
    juce::Rectangle<int> routingRow;
    std::string ownInstrument;
    bool snap = true;
    int grid = 2;
    /** Slice players snap to their slice step, the others to the chosen grid. */
    void applyWaveformGrid();
    /** Shows the waveform (with its chips and the drop hint) or the roll in the view. */
    void applyView();
    /** What the view shows by itself: a one-shot's part. */
    bool wantsRoll() const;
    bool rollOn = false;
    int viewMode = -1; // the play mode the view last followed
    uint8_t shownRunState = 0;
    bool editOpen = false;
    bool dragArmed = false, dragStarted = false, dropHover = false;
    juce::Rectangle<int> header, badge, view;
};
} // namespace corvel::ui
