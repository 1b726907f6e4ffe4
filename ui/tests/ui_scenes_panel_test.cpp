// The scenes grid panel without a display: where points land, clicks and keys, reordering and
// deleting names, renames, player drops and their flash, the cell menu's items and choices,
// HOLD, FILL and their map targets, and the setters' repaints and blink.

#include "support/WidgetTesting.h"

#include "corvel/project/PlayerDrag.h"
#include "corvel/session/PlanText.h"
#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/scenes/ScenesPanel.h"

#include <gtest/gtest.h>

namespace
{
using corvel::SceneCell;
using corvel::SceneGrid;
using corvel::ui::ScenesPanel;
using Hit = ScenesPanel::Hit;
using DropOn = ScenesPanel::DropOn;
using corvel::test::mouseAt;
using corvel::test::pumpUntil;
namespace lib = corvel::library;

const juce::String kDot = juce::String::fromUTF8(" · ");

juce::Point<float> centre(juce::Rectangle<int> r) { return r.getCentre().toFloat(); }

// Columns' cells centred in their left (FULL) or right (MIDI) half.
juce::Point<float> half(int row, int col, bool right)
{
    const auto box = ScenesPanel::cellBox(row, col);
    return { (float) box.getX() + (right ? 64.0f : 20.0f), (float) box.getY() + 17.0f };
}

struct Launch
{
    int row, col, scope;
    bool operator==(const Launch& o) const { return row == o.row && col == o.col && scope == o.scope; }
};

// A 3 x 4 grid: row 0 holds used cells 0..2 (player 2 plays in (0, 1)), row 1 is empty, row 2
// is a fill row named "break".
class ScenesPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid.rowNames.assign(3, {});
        grid.columnNames.assign(4, {});
        grid.plans.assign(3, {});
        grid.cells.assign(12, SceneCell{});
        for (int c = 0; c < 3; ++c)
            use(0, c);
        grid.cellAt(0, 1)->running[2] = true;
        use(2, 0, true);
        use(2, 1, true);
        grid.rowNames[2] = "break";

        panel.setModel(&grid);
        panel.setSize(panel.preferredWidth(), panel.preferredHeight());
        panel.onLaunch = [this](int r, int c, int s) { launches.push_back({ r, c, s }); };
        panel.onCapture = [this](int r, int c) { captures.push_back({ r, c, -1 }); };
        panel.onGridChanged = [this] { ++gridChanges; };
    }

    SceneCell& use(int row, int col, bool fill = false)
    {
        auto& cell = *grid.cellAt(row, col);
        cell.used = true;
        cell.fill = fill;
        return cell;
    }

    void press(juce::Point<float> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        panel.mouseDown(mouseAt(panel, at, at, mods));
    }
    void drag(juce::Point<float> from, juce::Point<float> to)
    {
        panel.mouseDrag(mouseAt(panel, to, from, juce::ModifierKeys::leftButtonModifier, 1, true));
    }
    void release(juce::Point<float> from, juce::Point<float> to)
    {
        panel.mouseUp(mouseAt(panel, to, from, {}, 1, from != to));
    }
    void click(juce::Point<float> at)
    {
        press(at);
        release(at, at);
    }
    bool key(int code, juce::ModifierKeys mods = {}) { return panel.keyPressed(juce::KeyPress(code, mods, 0)); }
    juce::DragAndDropTarget::SourceDetails playerAt(int player, juce::Point<float> at)
    {
        return juce::DragAndDropTarget::SourceDetails(corvel::project::playerDragDescription(player, 0xffe878c2u),
                                                      nullptr, at.roundToInt());
    }

    SceneGrid grid;
    ScenesPanel panel;
    std::vector<Launch> launches, captures;
    int gridChanges = 0;
};

TEST_F(ScenesPanelTest, HitAtFollowsTheGeometry)
{
    struct Case
    {
        int x, y;
        Hit kind;
        int row, col;
        bool right;
    };
    const Case cases[] = {
        { 96, 30, Hit::Cell, 0, 0, false },        { 138, 63, Hit::Cell, 0, 0, false },
        { 139, 30, Hit::Cell, 0, 0, true },        { 96 + 87 * 3 + 85, 30 + 35 * 2 + 33, Hit::Cell, 2, 3, true },
        { 182, 40, Hit::None, -1, -1, false }, // the 1 px line between columns
        { 120, 64, Hit::None, -1, -1, false }, // and between rows
        { 9, 40, Hit::RowPlay, 0, -1, false },     { 26, 63, Hit::RowPlay, 0, -1, false },
        { 27, 40, Hit::RowName, 0, -1, false },    { 94, 40, Hit::RowName, 0, -1, false },
        { 95, 40, Hit::None, -1, -1, false },      { 8, 40, Hit::None, -1, -1, false },
        { 12, 80, Hit::RowName, 1, -1, false },  // no used cells: no play button
        { 12, 110, Hit::RowName, 2, -1, false }, // a fill row has none either
        { 96, 9, Hit::ColumnName, -1, 0, false },  { 96 + 87 * 3 + 85, 28, Hit::ColumnName, -1, 3, false },
        { 120, 29, Hit::None, -1, -1, false },     { 9, 9, Hit::All, -1, -1, false },
        { 94, 28, Hit::All, -1, -1, false },       { 9, 135, Hit::AddRow, -1, -1, false },
        { 94, 154, Hit::AddRow, -1, -1, false },   { 50, 155, Hit::None, -1, -1, false },
        { 444, 9, Hit::AddColumn, -1, -1, false }, { 463, 28, Hit::AddColumn, -1, -1, false },
        { 464, 9, Hit::None, -1, -1, false },
    };
    for (const auto& k : cases)
    {
        const auto hit = panel.hitAt(k.x, k.y);
        EXPECT_EQ(hit.kind, k.kind) << k.x << "," << k.y;
        EXPECT_EQ(hit.row, k.row) << k.x << "," << k.y;
        EXPECT_EQ(hit.column, k.col) << k.x << "," << k.y;
        EXPECT_EQ(hit.right, k.right) << k.x << "," << k.y;
    }

    // Shrunk below its preferred size, HOLD and FILL stay at the bottom right, over the cells.
    panel.setSize(300, 150);
    const int W = 300, H = 150;
    const Case bottom[] = {
        { W - 53, H - 26, Hit::Hold, -1, -1, false },  { W - 10, H - 11, Hit::Hold, -1, -1, false },
        { W - 105, H - 26, Hit::Fill, -1, -1, false }, { W - 62, H - 11, Hit::Fill, -1, -1, false },
        { W - 58, H - 11, Hit::None, -1, -1, false },  { W - 53, H - 27, Hit::Cell, 2, 1, true },
    };
    for (const auto& k : bottom)
        EXPECT_EQ(panel.hitAt(k.x, k.y).kind, k.kind) << k.x << "," << k.y;
}

TEST_F(ScenesPanelTest, PreferredSizeGrowsByCellPitch)
{
    SceneGrid fresh; // 5 x 5
    panel.setModel(&fresh);
    EXPECT_EQ(panel.preferredWidth(), 560);
    EXPECT_EQ(panel.preferredHeight(), 253);
    fresh.addColumn();
    fresh.appendRow();
    EXPECT_EQ(panel.preferredWidth(), 560 + 87);
    EXPECT_EQ(panel.preferredHeight(), 253 + 35);
    panel.setModel(nullptr);
    EXPECT_EQ(panel.preferredWidth(), 560);
    EXPECT_EQ(panel.preferredHeight(), 253);
}

TEST_F(ScenesPanelTest, TheHelpLineFitsHoweverFewColumnsAreLeft)
{
    SceneGrid fresh; // 5 x 5: the grid sets the width, and the help line fits in it
    panel.setModel(&fresh);
    panel.setSize(panel.preferredWidth(), panel.preferredHeight());
    EXPECT_GE(panel.helpBox().getWidth(), ScenesPanel::helpLineWidth());
    while (fresh.columns() > 1)
    {
        fresh.removeColumn(fresh.columns() - 1);
        panel.setSize(panel.preferredWidth(), panel.preferredHeight());
        EXPECT_GE(panel.helpBox().getWidth(), ScenesPanel::helpLineWidth()) << fresh.columns() << " columns";
        EXPECT_GE(panel.preferredWidth(), 87 * fresh.columns() + 125);
    }
    const auto image = corvel::test::paintOnWindow(panel);
    corvel::test::savePng(image, "scenes_one_column");
    panel.setModel(nullptr);
}

TEST_F(ScenesPanelTest, LabelsShowNamesOrTheirDefaults)
{
    grid.columnNames[1] = "Drop";
    grid.rowNames[0] = "intro song";
    grid.cellAt(0, 2)->name = "peak";
    EXPECT_EQ(panel.rowLabel(0), "intro song");
    EXPECT_EQ(panel.rowLabel(1), "SONG 2");
    EXPECT_EQ(panel.rowLabel(2), "BREAK"); // fill rows: the stored name, upper case
    EXPECT_EQ(panel.columnLabel(0), "PART 1");
    EXPECT_EQ(panel.columnLabel(1), "DROP");
    EXPECT_EQ(panel.cellLabel(1, 2), juce::String::fromUTF8("2·"
                                                            "3"));
    EXPECT_EQ(panel.cellLabel(0, 2), "peak");
    EXPECT_EQ(panel.rowLabel(7), "");
}

TEST_F(ScenesPanelTest, ClicksAndReturnLaunchOrCapture)
{
    click(half(0, 1, true));
    click(half(0, 1, false));
    click(half(1, 3, false)); // empty, unnamed: saves the moment
    grid.cellAt(1, 2)->name = "later";
    click(half(1, 2, false)); // a named empty cell waits for its menu
    EXPECT_EQ(launches, (std::vector<Launch>{ { 0, 1, 1 }, { 0, 1, 0 } }));
    EXPECT_EQ(captures, (std::vector<Launch>{ { 1, 3, -1 } }));
    EXPECT_EQ(panel.cursorRow(), 1);
    EXPECT_EQ(panel.cursorColumn(), 2);

    // The cursor walks the grid, clamped; Shift+Return fires the right half's scope.
    launches.clear();
    EXPECT_TRUE(key(juce::KeyPress::upKey));
    EXPECT_TRUE(key(juce::KeyPress::upKey));
    EXPECT_TRUE(key(juce::KeyPress::leftKey));
    EXPECT_EQ(panel.cursorRow(), 0);
    EXPECT_EQ(panel.cursorColumn(), 1);
    EXPECT_FALSE(key(juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier));

    bool returnDown = true;
    panel.isReturnDown = [&] { return returnDown; };
    EXPECT_TRUE(key(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier));
    EXPECT_TRUE(key(juce::KeyPress::returnKey)); // auto-repeat of the held key
    panel.keyStateChanged(true);
    EXPECT_TRUE(key(juce::KeyPress::returnKey));
    returnDown = false;
    panel.keyStateChanged(false);
    EXPECT_TRUE(key(juce::KeyPress::returnKey));
    EXPECT_EQ(launches, (std::vector<Launch>{ { 0, 1, 1 }, { 0, 1, 0 } }));
    EXPECT_FALSE(key(juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier));

    // A cell whose samples are not at hand does not fire, by click or by key.
    launches.clear();
    panel.isCellReady = [](const SceneCell& cell) { return ! cell.running[2]; };
    panel.focusLost(juce::Component::focusChangedDirectly); // also ends the latch
    click(half(0, 1, false));
    EXPECT_TRUE(key(juce::KeyPress::returnKey));
    click(half(0, 0, false));
    EXPECT_EQ(launches, (std::vector<Launch>{ { 0, 0, 0 } }));
}

TEST_F(ScenesPanelTest, OtherClicksAndKeys)
{
    int escapes = 0;
    std::vector<int> songs;
    panel.onEscape = [&] { ++escapes; };
    panel.onPlaySong = [&](int row) { songs.push_back(row); };

    click({ 15, 45 });
    EXPECT_EQ(songs, std::vector<int>{ 0 });
    click(centre(ScenesPanel::allBox()));
    click({ 50, 140 }); // add row
    EXPECT_EQ(grid.rows(), 4);
    click({ 450, 15 }); // add column
    EXPECT_EQ(grid.columns(), 5);
    EXPECT_EQ(gridChanges, 2);
    EXPECT_TRUE(launches.empty() && captures.empty());

    EXPECT_TRUE(key(juce::KeyPress::escapeKey));
    EXPECT_EQ(escapes, 1);
    EXPECT_FALSE(key(juce::KeyPress::deleteKey)); // nothing selected: passed on
    EXPECT_FALSE(key(juce::KeyPress::backspaceKey));
    EXPECT_FALSE(key('a'));

    // A right click only opens a cell's menu; it neither selects nor fires.
    click(centre(ScenesPanel::rowNameBox(1)));
    press(centre(ScenesPanel::columnNameBox(0)), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ(panel.selectedRow(), 1);
}

TEST_F(ScenesPanelTest, WithoutAGridOnlyEscapeWorks)
{
    int escapes = 0, holds = 0;
    panel.onEscape = [&] { ++escapes; };
    panel.onHoldChanged = [&](bool) { ++holds; };
    panel.setModel(nullptr);
    click(half(0, 0, false));
    click(centre(panel.holdBox()));
    EXPECT_FALSE(key(juce::KeyPress::returnKey));
    EXPECT_FALSE(key(juce::KeyPress::downKey));
    EXPECT_FALSE(key(juce::KeyPress::deleteKey));
    EXPECT_TRUE(key(juce::KeyPress::escapeKey));
    EXPECT_FALSE(panel.isInterestedInDragSource(playerAt(2, half(0, 0, false))));
    EXPECT_TRUE(launches.empty() && captures.empty());
    EXPECT_EQ(holds, 0);
    EXPECT_EQ(escapes, 1);
}

TEST_F(ScenesPanelTest, NamesReorderAfterSevenPixels)
{
    for (int r = 0; r < 3; ++r)
        grid.rowNames[(size_t) r] = std::string(1, (char) ('A' + r));
    grid.cellAt(2, 0)->fill = grid.cellAt(2, 1)->fill = false;
    panel.setSize(600, 300);

    // Row 0's name near its lower edge: 6 px lands on row 1 but is no drag yet.
    const juce::Point<float> from{ 50, 60 };
    press(from);
    drag(from, from.translated(0, 6));
    EXPECT_EQ(panel.rowDragTarget(), -1);
    release(from, from.translated(0, 6));
    EXPECT_EQ(grid.rowNames, (std::vector<std::string>{ "A", "B", "C" }));
    EXPECT_EQ(gridChanges, 0);

    press(from);
    drag(from, from.translated(0, 7));
    EXPECT_EQ(panel.rowDragTarget(), 1);
    drag(from, { 50, 500 }); // clamped to the last row
    EXPECT_EQ(panel.rowDragTarget(), 2);
    release(from, { 50, 500 });
    EXPECT_EQ(grid.rowNames, (std::vector<std::string>{ "B", "C", "A" }));
    EXPECT_EQ(panel.selectedRow(), 2);
    EXPECT_EQ(gridChanges, 1);

    // Columns: 0 moves to 2 and the row's song follows its cells.
    grid.plans[0] = lib::parsePlan("0:4 1:8 2:16");
    const auto colFrom = centre(ScenesPanel::columnNameBox(0));
    const juce::Point<float> colTo{ 96 + 87 * 2 + 10, 15 };
    press(colFrom);
    drag(colFrom, colTo);
    release(colFrom, colTo);
    EXPECT_EQ(lib::formatPlan(grid.plans[0]), "2:4 0:8 1:16");
    EXPECT_EQ(panel.selectedColumn(), 2);
    EXPECT_EQ(gridChanges, 2);

    // While anything plays or waits, names stay where they are.
    const std::function<void(int)> busy[] = {
        [&](int v) { panel.setRunning(v, v < 0 ? -1 : 0); },
        [&](int v) { panel.setQueued(v, v < 0 ? -1 : 0); },
        [&](int v) { panel.setSongRow(v); },
    };
    for (const auto& set : busy)
    {
        set(0);
        press(from);
        drag(from, { 50, 200 });
        release(from, { 50, 200 });
        set(-1);
    }
    EXPECT_EQ(grid.rowNames, (std::vector<std::string>{ "B", "C", "A" }));
    EXPECT_EQ(gridChanges, 2);
}

TEST_F(ScenesPanelTest, DeleteRemovesTheSelectedNameButNeverTheLast)
{
    grid.plans[0] = lib::parsePlan("0:4 1:8 2:16");
    click(centre(ScenesPanel::columnNameBox(1)));
    EXPECT_TRUE(key(juce::KeyPress::deleteKey));
    EXPECT_EQ(grid.columns(), 3);
    EXPECT_EQ(lib::formatPlan(grid.plans[0]), "0:4 1:16");
    EXPECT_EQ(panel.selectedColumn(), -1);
    EXPECT_FALSE(key(juce::KeyPress::deleteKey)); // the selection went with it

    click(centre(ScenesPanel::rowNameBox(1)));
    EXPECT_TRUE(key(juce::KeyPress::backspaceKey));
    EXPECT_EQ(grid.rows(), 2);
    EXPECT_EQ(grid.rowNames[1], "break");
    EXPECT_EQ(gridChanges, 2);

    SceneGrid single;
    single.rowNames.resize(1);
    single.columnNames.resize(1);
    single.plans.resize(1);
    single.cells.resize(1);
    panel.setModel(&single);
    click(centre(ScenesPanel::rowNameBox(0)));
    EXPECT_TRUE(key(juce::KeyPress::deleteKey));
    click(centre(ScenesPanel::columnNameBox(0)));
    EXPECT_TRUE(key(juce::KeyPress::deleteKey));
    EXPECT_EQ(single.rows(), 1);
    EXPECT_EQ(single.columns(), 1);
    EXPECT_EQ(gridChanges, 2); // nothing changed: no call that would stop a song
}

TEST_F(ScenesPanelTest, RenamesWriteTrimmedTextAndBlanksBringTheDefaultBack)
{
    grid.rowNames[1] = "verse";
    panel.mouseDoubleClick(mouseAt(panel, centre(ScenesPanel::rowNameBox(1)), centre(ScenesPanel::rowNameBox(1))));
    ASSERT_TRUE(panel.isRenaming());
    auto* editor = panel.renameEditor();
    EXPECT_EQ(editor->getText(), "verse");
    EXPECT_EQ(editor->getBounds(), ScenesPanel::rowNameBox(1));
    editor->setText("   ", false);
    editor->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(pumpUntil([&] { return ! panel.isRenaming(); })); // the editor posts its keys
    EXPECT_EQ(grid.rowNames[1], "");
    EXPECT_EQ(panel.rowLabel(1), "SONG 2");
    EXPECT_EQ(gridChanges, 1);

    // A column, committed by a click elsewhere; the stored name is edited, not the default.
    panel.beginRename(Hit::ColumnName, -1, 2);
    EXPECT_EQ(panel.renameEditor()->getText(), "");
    panel.renameEditor()->setText(juce::String::fromUTF8("  Dröp "), false);
    click(centre(ScenesPanel::allBox()));
    EXPECT_EQ(grid.columnNames[2], "Dröp");
    EXPECT_EQ(gridChanges, 2);

    // Escape cancels: nothing written, nothing called.
    panel.beginRename(Hit::Cell, 0, 0);
    panel.renameEditor()->setText("gone", false);
    panel.renameEditor()->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(pumpUntil([&] { return ! panel.isRenaming(); }));
    EXPECT_EQ(grid.cellAt(0, 0)->name, "");

    // A fill row's name is the fill's and stays; empty cells rename only from their menu.
    panel.beginRename(Hit::RowName, 2, -1);
    EXPECT_FALSE(panel.isRenaming());
    panel.mouseDoubleClick(mouseAt(panel, half(1, 3, false), half(1, 3, false)));
    EXPECT_FALSE(panel.isRenaming());
    EXPECT_EQ(gridChanges, 2);
}

TEST_F(ScenesPanelTest, RenamesLandOnTheGridTheyWereOpenedOnOrNowhere)
{
    panel.beginRename(Hit::Cell, 0, 2);
    panel.renameEditor()->setText("old grid", false);
    SceneGrid other;
    panel.setModel(&other);
    EXPECT_EQ(grid.cellAt(0, 2)->name, "old grid");
    EXPECT_EQ(gridChanges, 1);

    // The row went while its rename was open: the text is dropped, no call.
    panel.beginRename(Hit::RowName, 4, -1);
    panel.renameEditor()->setText("lost", false);
    other.removeRow(4);
    panel.commitRename();
    EXPECT_FALSE(panel.isRenaming());
    EXPECT_EQ(gridChanges, 1);
    for (const auto& name : other.rowNames)
        EXPECT_EQ(name, "");

    panel.beginRename(Hit::ColumnName, -1, 1);
    panel.setSize(500, 300); // a resize finishes it too
    EXPECT_FALSE(panel.isRenaming());
    panel.beginRename(Hit::ColumnName, -1, 9);
    EXPECT_FALSE(panel.isRenaming());
}

TEST_F(ScenesPanelTest, DropTargetsLabelTheirPlayerAndScope)
{
    struct Case
    {
        juce::Point<float> at;
        int player;
        DropOn kind;
        int row, col, scope;
        juce::String label; // empty: no target
    };
    const Case cases[] = {
        { half(0, 0, true), 2, DropOn::Cell, 0, 0, 1, "ADD 3" },
        { half(0, 1, true), 2, DropOn::Cell, 0, 1, 1, "3" + kDot + "MIDI" },
        { half(0, 1, false), 2, DropOn::Cell, 0, 1, 0, "3" + kDot + "FULL" },
        { half(1, 2, false), 0, DropOn::Cell, 1, 2, 0, "ADD 1" }, // empty cells take players too
        { half(2, 0, false), 2, DropOn::Cell, -1, -1, 0, "" },    // fill cells do not
        { centre(ScenesPanel::columnNameBox(1)), 2, DropOn::Column, -1, 1, 0, "3" + kDot + "PLAYER" },
        { centre(ScenesPanel::columnNameBox(3)), 2, DropOn::Cell, -1, -1, 0, "" }, // no used cell
        { { 15, 45 }, 23, DropOn::Row, 0, -1, 0, "24" + kDot + "PLAYER" },         // over ▶ too
        { centre(ScenesPanel::rowNameBox(1)), 2, DropOn::Cell, -1, -1, 0, "" },
        { centre(ScenesPanel::rowNameBox(2)), 2, DropOn::Cell, -1, -1, 0, "" }, // fills only
        { centre(ScenesPanel::allBox()), 2, DropOn::All, -1, -1, 0, "3" + kDot + "PLAYER" },
        { { 50, 140 }, 2, DropOn::Cell, -1, -1, 0, "" },
        { half(0, 0, false), 24, DropOn::Cell, -1, -1, 0, "" },
    };
    for (const auto& k : cases)
    {
        const auto details = playerAt(k.player, k.at);
        ASSERT_TRUE(panel.isInterestedInDragSource(details));
        panel.itemDragMove(details);
        const auto& t = panel.dropTarget();
        EXPECT_EQ(t.label, k.label) << k.at.toString();
        EXPECT_EQ(t.player, k.label.isEmpty() ? -1 : k.player) << k.at.toString();
        EXPECT_EQ(t.kind, k.kind) << k.at.toString();
        EXPECT_EQ(t.row, k.row) << k.at.toString();
        EXPECT_EQ(t.column, k.col) << k.at.toString();
        EXPECT_EQ(t.scope, k.scope) << k.at.toString();
    }
    panel.itemDragMove(playerAt(2, half(0, 1, true)));
    EXPECT_EQ(panel.dropTarget().colour, 0xffe878c2u);
    panel.itemDragExit(playerAt(2, half(0, 1, true)));
    EXPECT_EQ(panel.dropTarget().player, -1);

    juce::DragAndDropTarget::SourceDetails notAPlayer{ juce::var("corvel.player"), nullptr, { 100, 40 } };
    EXPECT_FALSE(panel.isInterestedInDragSource(notAPlayer));
}

TEST_F(ScenesPanelTest, DropsAskTheOwnerAndFlashOnlyWhatChanged)
{
    struct CellDrop
    {
        int player, row, col;
        corvel::SceneScope scope;
    };
    std::vector<CellDrop> cellDrops;
    std::vector<std::pair<DropOn, int>> headerDrops;
    ScenesPanel::Cells headerCells;
    juce::String answer;
    panel.onDropOnCell = [&](int p, int r, int c, corvel::SceneScope s) {
        cellDrops.push_back({ p, r, c, s });
        return answer;
    };
    panel.onDropOnHeader = [&](int p, DropOn kind, int index, const ScenesPanel::Cells& cells) {
        EXPECT_EQ(p, 2);
        headerDrops.emplace_back(kind, index);
        headerCells = cells;
        return answer;
    };

    panel.itemDropped(playerAt(2, half(0, 1, true))); // nothing changed
    EXPECT_FALSE(panel.isFlashed(0, 1));
    EXPECT_EQ(gridChanges, 0);
    panel.itemDropped(playerAt(2, half(2, 1, true))); // a fill cell: no one is asked
    panel.itemDropped(playerAt(2, centre(ScenesPanel::rowNameBox(1))));
    ASSERT_EQ(cellDrops.size(), 1u);
    EXPECT_TRUE(headerDrops.empty());
    EXPECT_EQ(cellDrops[0].scope, corvel::SceneScope::Midi);

    answer = "MIDI";
    panel.itemDropped(playerAt(2, half(0, 1, true)));
    EXPECT_TRUE(panel.isFlashed(0, 1));
    EXPECT_EQ(gridChanges, 1);
    EXPECT_EQ(panel.dropTarget().player, -1);

    answer = "changed";
    use(1, 3);
    panel.itemDropped(playerAt(2, centre(ScenesPanel::columnNameBox(0))));
    panel.itemDropped(playerAt(2, centre(ScenesPanel::allBox())));
    EXPECT_EQ(headerDrops, (std::vector<std::pair<DropOn, int>>{ { DropOn::Column, 0 }, { DropOn::All, -1 } }));
    EXPECT_EQ(headerCells, (ScenesPanel::Cells{ { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 3 } }));
    EXPECT_FALSE(panel.isFlashed(2, 0)); // fills are never part of a header drop
    EXPECT_TRUE(panel.isFlashed(1, 3));
    EXPECT_FALSE(panel.isFlashed(0, 5));
    EXPECT_EQ(gridChanges, 3);
    EXPECT_EQ(panel.cellsFor(DropOn::Row, 0), (ScenesPanel::Cells{ { 0, 0 }, { 0, 1 }, { 0, 2 } }));
    EXPECT_TRUE(panel.cellsFor(DropOn::Cell, 0).empty());
}

TEST_F(ScenesPanelTest, ASecondDropKeepsTheFlashFor600MsMore)
{
    panel.onDropOnCell = [](int, int, int, corvel::SceneScope) { return juce::String("ADDED"); };
    const auto first = juce::Time::getMillisecondCounterHiRes();
    panel.itemDropped(playerAt(2, half(0, 0, false)));
    pumpUntil([&] { return juce::Time::getMillisecondCounterHiRes() - first >= 300.0; });
    const auto second = juce::Time::getMillisecondCounterHiRes();
    panel.itemDropped(playerAt(2, half(0, 2, false)));
    EXPECT_FALSE(panel.isFlashed(0, 0));
    EXPECT_TRUE(panel.isFlashed(0, 2));

    // The first drop's delay comes and goes without clearing the second's flash.
    pumpUntil([&] { return juce::Time::getMillisecondCounterHiRes() - first >= 700.0; });
    EXPECT_TRUE(panel.isFlashed(0, 2) || juce::Time::getMillisecondCounterHiRes() - second >= 600.0);
    ASSERT_TRUE(pumpUntil([&] { return ! panel.isFlashed(0, 2); }));
    EXPECT_GE(juce::Time::getMillisecondCounterHiRes() - second, 600.0);
}

TEST_F(ScenesPanelTest, CellMenusListTheirItemsAndTickTheLength)
{
    const auto ids = [&](int row, int col) {
        std::vector<int> out;
        for (const auto& item : panel.cellMenuItems(row, col))
            out.push_back(item.id);
        return out;
    };
    EXPECT_EQ(ids(1, 0), std::vector<int>{ 5 });
    EXPECT_EQ(ids(2, 1), (std::vector<int>{ 7, 3, 4 }));
    EXPECT_EQ(ids(0, 2), (std::vector<int>{ 1, 6, 2, 3, 4, 0, 104, 108, 116, 132 }));
    EXPECT_TRUE(ids(5, 0).empty());

    const auto items = panel.cellMenuItems(0, 2);
    EXPECT_EQ(items[0].text, juce::String::fromUTF8("Jump on the bar — full"));
    EXPECT_EQ(items[1].text, juce::String::fromUTF8("Jump on the bar — players only"));
    EXPECT_EQ(items[2].text, "Overwrite with this moment");
    EXPECT_EQ(items[8].text, "Length: 16 bars");
    EXPECT_EQ(panel.cellMenuItems(1, 0)[0].text, "Save this moment here");
    EXPECT_EQ(panel.cellMenuItems(2, 1)[0].text, "Put this fill on the players");

    const auto ticked = [&](int row, int col) {
        std::vector<int> out;
        for (const auto& item : panel.cellMenuItems(row, col))
            if (item.ticked)
                out.push_back(item.id);
        return out;
    };
    grid.plans[0] = lib::parsePlan("0:32 1:4 0:16");
    EXPECT_EQ(ticked(0, 0), std::vector<int>{ 132 }); // the first step that plays it
    EXPECT_EQ(ticked(0, 1), std::vector<int>{ 104 });
    EXPECT_EQ(ticked(0, 2), std::vector<int>{ 108 }); // no step plays it
    grid.plans[0] = lib::parsePlan("0:12");
    EXPECT_TRUE(ticked(0, 0).empty());
}

TEST_F(ScenesPanelTest, MenuChoicesActOnTheirCell)
{
    grid.plans[0] = lib::parsePlan("1:8 0:4 1:2");
    panel.cellMenuChosen(0, 1, 116);
    EXPECT_EQ(lib::formatPlan(grid.plans[0]), "1:16 0:4 1:16");
    EXPECT_EQ(gridChanges, 0);

    panel.cellMenuChosen(0, 2, 1);
    panel.cellMenuChosen(0, 2, 6);
    panel.cellMenuChosen(2, 1, 7);
    panel.cellMenuChosen(0, 2, 2);
    panel.cellMenuChosen(1, 1, 5);
    EXPECT_EQ(launches, (std::vector<Launch>{ { 0, 2, 0 }, { 0, 2, 1 }, { 2, 1, 0 } }));
    EXPECT_EQ(captures, (std::vector<Launch>{ { 0, 2, -1 }, { 1, 1, -1 } }));

    panel.cellMenuChosen(2, 1, 4);
    EXPECT_FALSE(grid.cellAt(2, 1)->used);
    EXPECT_FALSE(grid.cellAt(2, 1)->fill);
    EXPECT_EQ(gridChanges, 1);

    panel.cellMenuChosen(0, 2, 3);
    ASSERT_TRUE(panel.isRenaming());
    EXPECT_EQ(panel.renameEditor()->getBounds(), ScenesPanel::cellBox(0, 2));
    panel.cancelRename();

    // A choice for a cell the grid no longer has is dropped.
    launches.clear();
    grid.removeColumn(3);
    for (const int id : { 1, 2, 3, 4, 6, 116 })
        panel.cellMenuChosen(0, 3, id);
    EXPECT_TRUE(launches.empty());
    EXPECT_FALSE(panel.isRenaming());
    EXPECT_EQ(gridChanges, 1);
}

TEST_F(ScenesPanelTest, HoldAndFillByClickAndByMapTarget)
{
    corvel::ui::MapRegistry registry;
    panel.registerMapTargets(registry);
    for (const auto* id : { "t.hold", "t.fill" })
    {
        const auto* t = registry.find(id);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->group, "SCENES GRID");
        EXPECT_EQ(t->kind, corvel::ui::MapTargetKind::Toggle);
        EXPECT_EQ(t->control, nullptr);
    }
    EXPECT_EQ(registry.find("t.hold")->name, "HOLD SECTION");
    EXPECT_EQ(registry.find("t.fill")->name, "FILL (HOLD)");

    std::vector<bool> holds, fills;
    panel.onHoldChanged = [&](bool on) { holds.push_back(on); };
    panel.onFillPressed = [&](bool on) { fills.push_back(on); };

    click(centre(panel.holdBox()));
    EXPECT_FLOAT_EQ(registry.value("t.hold"), 1.0f);
    registry.set("t.hold", 0.8f);
    registry.set("t.hold", 0.1f);
    panel.setHold(true); // the owner's mirror calls no one
    EXPECT_EQ(holds, (std::vector<bool>{ true, false }));
    EXPECT_TRUE(panel.hold());

    registry.set("t.fill", 0.7f);
    registry.set("t.fill", 0.9f);
    EXPECT_EQ(fills, std::vector<bool>{ true });
    EXPECT_FLOAT_EQ(registry.value("t.fill"), 1.0f);
    registry.set("t.fill", 0.2f);
    EXPECT_EQ(fills, (std::vector<bool>{ true, false }));

    // The mouse needs a fill to press, and its release ends the press wherever it lands; the
    // button says how to get one.
    fills.clear();
    click(centre(panel.fillBox()));
    EXPECT_TRUE(fills.empty());
    EXPECT_EQ(panel.getTooltip(), juce::String::fromUTF8("No fill written yet — press CREATE with SONG and FILLS on, "
                                                         "or draw one in the EDIT WINDOW's FILL view."));
    panel.mouseMove(mouseAt(panel, centre(panel.holdBox()), centre(panel.holdBox())));
    EXPECT_EQ(panel.getTooltip(), "");
    panel.setFillAvailable(true);
    panel.mouseMove(mouseAt(panel, centre(panel.fillBox()), centre(panel.fillBox())));
    EXPECT_EQ(panel.getTooltip(), "");
    const auto at = centre(panel.fillBox());
    press(at);
    EXPECT_TRUE(panel.fillHeld());
    release(at, half(0, 0, false));
    EXPECT_FALSE(panel.fillHeld());
    EXPECT_EQ(fills, (std::vector<bool>{ true, false }));

    press(at);
    panel.setFillHeld(false); // the owner ends it: no call, and the release is no longer the mouse's
    release(at, at);
    registry.set("t.fill", 1.0f);
    press(at); // already held by the map: the mouse does nothing
    release(at, at);
    EXPECT_EQ(fills, (std::vector<bool>{ true, false, true, true }));
    EXPECT_TRUE(panel.fillHeld());
}

TEST_F(ScenesPanelTest, SettersRepaintOnlyOnChangeAndTheRunningCellBlinks)
{
    corvel::test::RepaintCounter repaints(panel);
    const std::function<void()> setters[] = {
        [&] { panel.setQueued(0, 1); },
        [&] { panel.setSongRow(0); },
        [&] { panel.setSongPosition(0, 1, 3, 8, 0); },
        [&] { panel.setHold(true); },
        [&] { panel.setFillHeld(true); },
        [&] { panel.setFillAvailable(true); },
        [&] { panel.setActiveFill(2, 0); },
        [&] { panel.setBank(1); },
        [&] { panel.setPadWindow(0, 0, 2, 2); },
        [&] { panel.setDragActive(true); },
    };
    for (const auto& set : setters)
    {
        const int before = repaints.count();
        set();
        EXPECT_GT(repaints.count(), before);
        const int after = repaints.count();
        set();
        EXPECT_EQ(repaints.count(), after);
    }

    panel.setRunning(0, 2);
    EXPECT_TRUE(panel.blinkOn());
    ASSERT_TRUE(pumpUntil([&] { return ! panel.blinkOn(); }));
    ASSERT_TRUE(pumpUntil([&] { return panel.blinkOn(); }));
    panel.setRunning(-1, -1);
    const int stopped = repaints.count();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(400);
    EXPECT_EQ(repaints.count(), stopped);
}
} // namespace
