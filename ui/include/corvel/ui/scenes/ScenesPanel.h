#pragma once
// The scene grid on screen: rows are songs, columns are parts, each used cell a saved moment
// (a "screenshot"). Clicks capture or fire cells, names reorder, rename and delete, players
// dropped from the strips land on cells, rows, columns or ALL, a row's play button chains it as
// a song, and HOLD and FILL sit at the bottom right. The panel edits the grid's structure and
// names itself; everything that plays is asked of the owner through the on... callbacks, and the
// owner mirrors playback back through the setters. Fixed pixel layout from the top left, never
// scrolled. Message thread only.

#include "corvel/session/SceneCell.h"
#include "corvel/session/SceneGrid.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace corvel::ui
{
class MapRegistry;

class ScenesPanel : public juce::Component,
                    public juce::TooltipClient,
                    public juce::DragAndDropTarget,
                    private juce::Timer
{
public:
    enum class Hit
    {
        None = 0,
        Cell,
        RowName,
        RowPlay,
        ColumnName,
        All,
        AddRow,
        AddColumn,
        Hold,
        Fill
    };

    /** Row and column are -1 where they do not apply; `right` (the MIDI half) only for cells. */
    struct HitInfo
    {
        Hit kind = Hit::None;
        int row = -1;
        int column = -1;
        bool right = false;
    };

    enum class DropOn
    {
        Cell = 0,
        Row,
        Column,
        All
    };

    struct DropTarget
    {
        DropOn kind = DropOn::Cell;
        int row = -1;
        int column = -1;
        int scope = 0;
        bool adding = true;
        int player = -1; // -1: no target
        juce::uint32 colour = 0;
        juce::String label;
    };

    /** One entry of a cell's menu; id 0 is a separator. */
    struct MenuItem
    {
        int id = 0;
        juce::String text;
        bool ticked = false;
    };

    using Cells = std::vector<std::pair<int, int>>; // (row, column)

    ScenesPanel();
    ~ScenesPanel() override;

    std::function<void(int row, int col)> onCapture;
    std::function<void(int row, int col, int scope)> onLaunch;
    std::function<void()> onGridChanged;
    /** Before onGridChanged: the musician moved the row (column) at `from` to `to`, or deleted
        it (`to` -1), so that row indices held elsewhere can follow. */
    std::function<void(int from, int to)> onRowMoved, onColumnMoved;
    std::function<void()> onEscape;
    std::function<bool(const SceneCell&)> isCellReady;
    std::function<void(int row)> onPlaySong;
    std::function<void(bool on)> onHoldChanged;
    std::function<void(bool pressed)> onFillPressed;
    std::function<juce::String(int player, int row, int col, SceneScope scope)> onDropOnCell;
    std::function<juce::String(int player, DropOn kind, int index, const Cells& cells)> onDropOnHeader;

    /** Whether Return is still held, so that a held Return fires a cell once; tests replace it. */
    std::function<bool()> isReturnDown;

    // Mirrors of the owner's state; none calls back.
    /** Finishes an open rename on the grid it was opened on first. Null shows only the frame. */
    void setModel(SceneGrid* grid);
    SceneGrid* model() const { return grid; }
    /** A running cell blinks (166 ms) until the owner sets none (row -1). */
    void setRunning(int row, int col);
    void setQueued(int row, int col);
    void setSongRow(int row);
    /** `type` 1 marks a fill step, 2 a transition. */
    void setSongPosition(int row, int col, int bar, int bars, int type);
    /** What the cell shows of the song position ("· 3/8", "· 8/8 TRANS"); empty elsewhere. */
    juce::String songPositionLabel(int row, int col) const;
    void setHold(bool on);
    void setFillHeld(bool held);
    void setFillAvailable(bool available);
    void setActiveFill(int row, int col);
    void setBank(int bank);
    void setPadWindow(int row, int col, int rows, int cols);
    void setDragActive(bool active);

    int preferredWidth() const;
    int preferredHeight() const;
    HitInfo hitAt(int x, int y) const;
    bool isFlashed(int row, int col) const;
    juce::String getTooltip() override;

    /** What a row, column or cell shows: the name, or its default ("SONG 2", "PART 3", "2·3"). */
    juce::String rowLabel(int row) const;
    juce::String columnLabel(int column) const;
    juce::String cellLabel(int row, int column) const;

    // Gestures, public for the owner's hooks and for tests.
    void activateCell(int row, int col, int scope);
    void beginRename(Hit kind, int row, int col);
    void commitRename();
    void cancelRename();
    bool isRenaming() const { return editor != nullptr; }
    juce::TextEditor* renameEditor() const { return editor.get(); }
    /** The used, non-fill cells a header drop reaches, row-major. */
    Cells cellsFor(DropOn kind, int index) const;
    const DropTarget& dropTarget() const { return target; }

    /** Opens the cell's menu asynchronously against its box; the choice goes to cellMenuChosen. */
    void showCellMenu(int row, int col);
    std::vector<MenuItem> cellMenuItems(int row, int col) const;
    /** A choice whose cell has left the grid is dropped. */
    void cellMenuChosen(int row, int col, int id);

    /** "t.hold" and "t.fill" in the group "SCENES GRID". */
    void registerMapTargets(MapRegistry& registry);

    // Read-back for the owner and for tests.
    bool hold() const { return holdOn; }
    bool fillHeld() const { return fillIsHeld; }
    bool isFillAvailable() const { return fillAvailable; }
    int selectedRow() const { return selectedRowName; }
    int selectedColumn() const { return selectedColumnName; }
    int cursorRow() const { return curRow; }
    int cursorColumn() const { return curCol; }
    int rowDragTarget() const { return rowDrag.target; }
    int columnDragTarget() const { return columnDrag.target; }
    bool blinkOn() const { return blink; }
    /** The outlined pad block: x the column, y the row, width columns, height rows; empty: none. */
    juce::Rectangle<int> padWindow() const { return { padCol, padRow, padCols, padRows }; }

    // juce::Component
    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;
    bool keyStateChanged(bool isKeyDown) override;
    void focusLost(FocusChangeType cause) override;

    // juce::DragAndDropTarget
    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;

    // Geometry, in panel pixels.
    static juce::Rectangle<int> cellBox(int row, int col);
    static juce::Rectangle<int> rowNameBox(int row);
    static juce::Rectangle<int> columnNameBox(int col);
    static juce::Rectangle<int> allBox() { return { 9, 9, 86, 20 }; }
    juce::Rectangle<int> holdBox() const { return { getWidth() - 53, getHeight() - 26, 44, 16 }; }
    juce::Rectangle<int> fillBox() const { return { getWidth() - 105, getHeight() - 26, 44, 16 }; }
    /** The help line's box along the bottom, left of FILL and HOLD. */
    juce::Rectangle<int> helpBox() const { return { 9, getHeight() - 27, getWidth() - 122, 18 }; }
    /** The width the longer of the two help lines needs. */
    static int helpLineWidth();

private:
    struct Reorder
    {
        int source = -1;
        int target = -1;
    };

    SceneGrid* grid = nullptr;

    int runningRow = -1, runningCol = -1;
    int queuedRow = -1, queuedCol = -1;
    int songRow = -1;
    int songPosRow = -1, songPosCol = -1, songBar = 0, songBars = 0, songType = 0;
    bool holdOn = false;
    bool fillIsHeld = false, fillByMouse = false;
    int activeFillRow = -1, activeFillCol = -1;
    bool fillAvailable = false;
    int bank = 0;
    int padRow = 0, padCol = 0, padRows = 0, padCols = 0;
    bool dragActive = false;
    int selectedRowName = -1, selectedColumnName = -1;
    int curRow = 0, curCol = 0;
    bool returnLatch = false;
    Reorder rowDrag, columnDrag;
    bool blink = false;
    DropTarget target;
    Cells flashed;
    juce::uint32 flashColour = 0;
    int dropGeneration = 0;
    double flashEnds = 0.0; // millisecond counter

    Hit renameKind = Hit::None;
    int renameRow = -1, renameCol = -1;
    SceneGrid* renameGrid = nullptr;
    std::unique_ptr<juce::TextEditor> editor;

    std::optional<juce::Point<int>> mouse; // where the pointer is over the panel, for hover

    void timerCallback() override;

    bool hovered(juce::Rectangle<int> box) const;
    void clampCursor();
    void clearReorder();
    bool reorderAllowed() const;
    int rowAtY(int y) const;
    int columnAtX(int x) const;
    void setHoldFromGesture(bool on);
    void setFillFromGesture(bool on, bool byMouse);
    bool deleteSelection();
    void updateDropTarget(const SourceDetails& details);
    void flash(Cells cells, juce::uint32 colour);
    void endFlashLater(int generation, int delayMs);

    void paintNames(juce::Graphics& g) const;
    void paintCells(juce::Graphics& g) const;
    void paintEmptyCell(juce::Graphics& g, const SceneCell& cell, juce::Rectangle<int> box) const;
    void paintFillCell(juce::Graphics& g, const SceneCell& cell, int row, int col, juce::Rectangle<int> box) const;
    void paintUsedCell(juce::Graphics& g, const SceneCell& cell, int row, int col, juce::Rectangle<int> box) const;
    void paintPlayerStrips(juce::Graphics& g) const;
    void paintOverlays(juce::Graphics& g) const;
    void paintDropFeedback(juce::Graphics& g) const;
    void paintBottom(juce::Graphics& g) const;
};
} // namespace corvel::ui
