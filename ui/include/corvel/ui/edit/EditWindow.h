#pragma once
// The large editor of one player: a side panel with the player's controls and the editor's
// buttons, and either the sample view (the waveform with zoom and grid chips) or the note roll,
// which edits the player's part (PART) or its one-bar fill (FILL).
//
// The window never changes a pattern the audio thread may hold. Every committed edit becomes a
// new pattern offered to the player's hand-over ring; a refused one waits, per player, and is
// offered again by `settlePatterns` (the owner's timer calls it every 40 ms), so a full ring
// loses no edit and a rebinding does not strand one. A loop length waits with its part and
// reaches the player only together with the pattern that fits it. Message thread only.

#include "corvel/audio/SampleData.h"
#include "corvel/session/Note.h"
#include "corvel/session/NoteEdits.h"
#include "corvel/session/Pattern.h"
#include "corvel/ui/strip/PlayerControls.h"
#include "corvel/ui/strip/WaveformView.h"
#include "corvel/ui/widgets/HFader.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/SelectField.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/ViewChip.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace corvel
{
struct PlayerState;
}

namespace corvel::ui
{
class EditWindow : public juce::Component
{
public:
    enum Mode
    {
        sampleView = 0,
        rollView = 1,
    };

    /** Gestures of the roll. */
    enum Gesture
    {
        noGesture = 0,
        moveNotes = 1,
        noteLength = 2,
        noteVelocity = 3,
        marquee = 4,
        loopStartEdge = 5,
        loopEndEdge = 6,
        wholeLoop = 7,
    };

    static constexpr int kMinRows = 6, kMaxRows = 49;
    static constexpr int kUndoSteps = 64;
    static constexpr int kRulerHeight = 14, kNoteTop = 18;
    static constexpr double kFillBeats = 4.0;
    static constexpr float kNewVelocity = 0.8f;

    EditWindow();
    ~EditWindow() override;

    std::function<void(Mode)> onModeChanged;
    std::function<void(int strip, float position, int slice)> onSliceDoubleClick;
    std::function<void(int strip, int slice, float position)> onSliceMove;
    std::function<void(int strip)> onSlicesChanged;
    std::function<void(int strip)> onPlayerChanged;
    std::function<void(const std::vector<corvel::Note>&)> onFillChanged;
    std::function<void()> onClose;
    std::function<void(const std::vector<corvel::Note>&)> onPartChanged;
    std::function<void()> onLoopChanged;

    // ---- binding and what the owner hands over ----
    void bind(corvel::PlayerState* player, int strip, juce::Colour colour, const juce::String& name,
              std::vector<corvel::Note> part, std::vector<corvel::Note> fill);
    void setSample(std::shared_ptr<const corvel::SampleData> sample, juce::String name);
    void setSlices(std::vector<float> positions, bool editable);
    void setMasterBpm(double bpm);
    void setSliceRows(bool on, int count);
    void repaintPlayer();
    /** The owner's 40 ms sync with the player while the window is open. */
    void refresh();

    /** A new part from elsewhere: shown in PART and published. */
    void setNotes(std::vector<corvel::Note> part);
    /** A part the owner has already published: shown (or stashed in FILL), nothing built. */
    void setPart(std::vector<corvel::Note> part);
    /** A new fill: shown or stashed, published as the fill. */
    void setFill(std::vector<corvel::Note> fill);
    /** The notes of a MIDI recording under way, drawn over the part. */
    void setRecordingNotes(const std::vector<corvel::Note>& notes);
    /** The owner published something else for this player: a waiting part (with its loop
        values) or fill of the window must not overtake it. */
    void dropPending(const corvel::PlayerState* player, bool part, bool fill);

    void setView(Mode view);
    Mode getView() const { return view; }
    /** 0 PART, 1 FILL. */
    void setMode(int mode);
    bool isEditingFill() const { return editingFill; }

    // ---- loop ----
    void setLoop(double startBeats, double lengthBeats);
    void setLoopBars(int barsX100);
    void scaleLength(double factor);
    void setZoomFromSlider(float value);

    // ---- publishing ----
    void commitNotes(const std::vector<corvel::Note>& notes, bool fill);
    void syncLength(bool publish);
    void settlePatterns();
    /** Whether a part or fill of this player still waits for its ring. */
    bool hasPending(const corvel::PlayerState* player) const;
    /** The part or fill pattern of this player still waiting, else null. */
    corvel::PatternPtr pendingPattern(const corvel::PlayerState* player, bool fill) const;

    // ---- editing (the roll) ----
    void writeNoteAt(juce::Point<int> at);
    int noteAt(juce::Point<int> at) const;
    int rowAt(int y) const;
    void selectAll();
    void deleteSelection();
    void duplicateSelection();
    void resizeSelection(double deltaBeats);
    void nudgeSelection(int direction, bool bar);
    void moveSelection(double deltaBeats, int deltaSemitones);
    void pushUndo();
    void undo();
    void beginQuantize();
    void applyQuantize(float strength);
    void resetQuantize();
    void setZoom(double zoom);
    void zoomAt(double zoom, int mouseX);
    double zoomForSlider(float value) const;
    void clampView();
    void syncSliders();
    void scrollBy(double beats);
    void scrollRows(int delta);
    void setRowsBy(int delta);
    void resetRows();
    void cycleGrid();
    /** The edit grid in beats (not above 0: a sixteenth); the grid pill names it when it is one of its steps. */
    void setGridStep(double beats);
    void growLengthToFit();
    void ensureAnchorVisible();
    int rulerHit(int x) const;
    void updateMarquee();

    // ---- geometry (the roll view) ----
    int sidePanelWidth() const;
    int rollX() const { return sidePanelWidth() + 34; }
    int rollWidth() const { return juce::jmax(0, getWidth() - rollX()); }
    int noteAreaHeight() const { return juce::jmax(0, getHeight() - 22); }
    juce::Rectangle<int> noteArea() const { return { rollX(), kNoteTop, rollWidth(), noteAreaHeight() }; }
    double visibleBeats() const { return lengthBeats / zoom; }
    int xForBeat(double beat) const;
    static constexpr int kNoColumn = std::numeric_limits<int>::min();
    /** The playhead line's x (the fill's position while editing the fill), or kNoColumn while
        that position is negative. */
    int playheadColumn() const;
    double beatAtX(double x) const;
    int rowTop(int k) const;
    double timelineSpan() const;
    double editLimit() const;
    double minZoom() const;
    double maxZoom() const;
    /** The row values rows can show: semitones −36..36, or slices 0..max(count, 6) − 1. */
    int lowestRowValue() const;
    int highestRowValue() const;
    double snapBeat(double beat) const;

    // ---- state the tests and the owner read ----
    corvel::PlayerState* boundPlayer() const { return player; }
    int boundStrip() const { return strip; }
    juce::Colour stripColour() const { return colour; }
    const juce::String& stripName() const { return name; }
    const std::vector<corvel::Note>& editedNotes() const { return notes; }
    const std::vector<corvel::Note>& stashedNotes() const { return stash; }
    const std::vector<corvel::Note>& recordingNotes() const { return recording; }
    const std::set<int>& selectedNotes() const { return selection; }
    int anchorNote() const { return anchor; }
    double loopLengthBeats() const { return lengthBeats; }
    double loopStart() const { return loopStartBeats; }
    double gridStep() const { return gridBeats; }
    bool snapOn() const { return snap; }
    int lowestRow() const { return lowRow; }
    int rowCount() const { return rows; }
    double zoomLevel() const { return zoom; }
    double scroll() const { return scrollBeats; }
    bool sliceRowsOn() const { return sliceRows; }
    int sliceRowCount() const { return sliceCount; }
    size_t undoDepth() const { return undoStack.size(); }
    int currentGesture() const { return gesture; }
    double partPlayPosition() const { return partPosition; }
    double fillPlayPosition() const { return fillPosition; }
    WaveformView* waveformView() { return waveform.get(); }
    PlayerControls& playerControls() { return *controls; }
    juce::Rectangle<int> captionArea() const { return caption; }
    /** "1 BAR", "0.5 BARS": a length in bars as the VIEW fader and the loop ruler write it. */
    static juce::String barsText(double bars);
    /** The roll's hint on an empty list. */
    static juce::String hintText();

    Pill samplePill{ "SAMPLE", theme::colours().blue };
    Pill rollPill{ "ROLL", theme::colours().blue };
    ViewChip zoomInChip{ "+", theme::colours().blue };
    ViewChip zoomOutChip{ juce::String::fromUTF8("−"), theme::colours().blue };
    ViewChip gridChip{ "G", theme::colours().blue };
    SelectField gridSelector{ theme::colours().blue };
    Pill closePill{ "CLOSE", theme::colours().textDim };
    HFader quantFader{ "QUANT", theme::colours().blue };
    Pill snapPill{ "SNAP", theme::colours().blue };
    Pill gridPill{ "1/16", theme::colours().blue };
    Pill clearPill{ "CLEAR", theme::colours().red };
    Pill partPill{ "PART", theme::colours().blue };
    Pill fillPill{ "FILL", theme::colours().blue };
    Pill doublePill{ juce::String::fromUTF8("×"
                                            "2"),
                     theme::colours().blue };
    Pill halvePill{ juce::String::fromUTF8("×½"), theme::colours().blue };
    HFader viewFader{ "VIEW", theme::colours().blue };
    HFader rowsFader{ "ROWS", theme::colours().blue };

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed(const juce::KeyPress& key) override;

private:
    /** What waits for one player's rings: loop values travel with the part. */
    struct Pending
    {
        corvel::PatternPtr part;
        corvel::PatternPtr fill;
        int loopLength = -2; // bars × 100; −2 nothing pending
        int loopStart = -2;
    };

    corvel::PlayerState* player = nullptr;
    juce::Colour colour;
    juce::String name;
    std::vector<corvel::Note> notes;
    std::vector<corvel::Note> recording;
    std::vector<corvel::Note> stash;
    bool editingFill = false;
    double fillPosition = -1.0;
    std::map<corvel::PlayerState*, Pending, std::less<>> pending; // per player, so a rebinding strands nothing
    double lengthBeats = 4.0;
    double loopStartBeats = 0.0;
    int seenSeqLength = -2, seenLoopStart = -2;
    double gridBeats = 0.25;
    bool snap = true;
    int lowRow = -2;
    bool sliceRows = false;
    int sliceCount = 0;
    int rows = 17;
    double zoom = 1.0;
    double scrollBeats = 0.0;
    double partPosition = -1.0;
    std::set<int> selection;
    int anchor = -1;
    std::vector<std::vector<corvel::Note>> undoStack;
    std::vector<corvel::notes::QuantizeEntry> quantizeMemory;
    int gesture = noGesture;
    int draggedNote = -1;
    double grabOffset = 0.0;
    int rulerHover = 0;
    juce::Point<int> dragStart, dragCurrent;
    std::set<int> baseSelection;
    bool clickWrites = false;
    int velocityOffset = 0;
    float wheelAccumulator = 0.0f;
    bool undoPushed = false;
    Mode view = rollView;
    int strip = 0;
    std::unique_ptr<WaveformView> waveform;
    std::shared_ptr<const corvel::SampleData> sample;
    double masterBpm = 124.0;
    std::unique_ptr<PlayerControls> controls;
    int seenLoopLength = -2;
    juce::Rectangle<int> caption;
    bool syncing = false;
    bool layingOut = false; // the controls' layout hook calls back into resized

    void wireControls();
    void applyWaveformGrid();
    void placeRollControls(int panelWidth, int bodyTop, int bodyHeight, int rowHeight, int controlsWidth);
    void placeSampleControls(int panelWidth);
    /** Empties the selection, the anchor and the quantize memory after the list was replaced. */
    void forgetSelection();
    int clampLowRow(int value) const;
    bool hasFixedLength() const;
    bool isLoopPending() const;
    /** The note's rectangle in the roll, or empty when its row is not shown. */
    juce::Rectangle<int> noteBox(const corvel::Note& note) const;
    bool noteVisible(const corvel::Note& note) const;
    void dragNotes(const juce::MouseEvent& e);
    void eraseNote(int index);
    void dragRuler(int x);

    void paintSidePanel(juce::Graphics& g);
    void paintRows(juce::Graphics& g);
    void paintRuler(juce::Graphics& g);
    void paintGrid(juce::Graphics& g);
    void paintLoopShading(juce::Graphics& g);
    void paintNotes(juce::Graphics& g);
    void paintOverlay(juce::Graphics& g);
};
} // namespace corvel::ui
