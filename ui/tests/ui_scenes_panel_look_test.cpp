// How the scenes grid looks: the bare frame without a grid, a playing grid in a window with the
// keyboard focus (the running cell's amber, the queued cell's green bar, the song position, the
// fill row, the cursor, HOLD) in both modes, and a player dragged over it. Each picture is saved
// under snapshots/ for a person to look at.

#include "AudioTestEnv.h"
#include "support/WidgetTesting.h"

#include "corvel/project/PlayerDrag.h"
#include "corvel/ui/scenes/ScenesPanel.h"

#include <gtest/gtest.h>

namespace
{
using corvel::SceneCell;
using corvel::SceneGrid;
using corvel::test::colourNear;
using corvel::test::pumpUntil;
using corvel::ui::ScenesPanel;

juce::Colour thirty(juce::Colour c) { return c.withAlpha((juce::uint8) 0x4c); }

/** Somewhere in r, text in `ink` over the plain `ground`: a pixel at least halfway from the
    ground towards the ink and near the line between them (thin glyphs never reach the ink). */
bool hasInk(const juce::Image& image, juce::Rectangle<int> r, juce::Colour ink, juce::Colour ground)
{
    const float dr = (float) ink.getRed() - ground.getRed(), dg = (float) ink.getGreen() - ground.getGreen(),
                db = (float) ink.getBlue() - ground.getBlue();
    const float length2 = dr * dr + dg * dg + db * db;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            const float pr = (float) c.getRed() - ground.getRed(), pg = (float) c.getGreen() - ground.getGreen(),
                        pb = (float) c.getBlue() - ground.getBlue();
            const float t = (pr * dr + pg * dg + pb * db) / length2;
            const float er = pr - t * dr, eg = pg - t * dg, eb = pb - t * db;
            if (t >= 0.5f && er * er + eg * eg + eb * eb < 20.0f * 20.0f)
                return true;
        }
    return false;
}

// 3 rows x 4 columns: a song in row 0 (players 1 to 3 in its cells, player 2 silent in one),
// an empty row with a named placeholder, and a fill row.
void fillGrid(SceneGrid& grid)
{
    grid.rowNames = { "", "", "breaks" };
    grid.columnNames = { "intro", "", "drop", "" };
    grid.plans.assign(3, {});
    grid.cells.assign(12, SceneCell{});
    for (int c = 0; c < 3; ++c)
    {
        auto& cell = *grid.cellAt(0, c);
        cell.used = true;
        for (int p = 0; p <= c; ++p)
            cell.running[(size_t) p] = true;
    }
    grid.cellAt(0, 2)->silent[1] = true;
    grid.cellAt(0, 2)->name = "peak";
    grid.cellAt(1, 1)->name = "later";
    for (int c = 0; c < 2; ++c)
    {
        auto& cell = *grid.cellAt(2, c);
        cell.used = cell.fill = true;
        cell.name = c == 0 ? "roll" : "riser";
    }
}

TEST(ScenesPanelLook, WithoutAGridOnlyTheFrameShows)
{
    corvel::test::ModeScope dark(theme::kDark);
    const auto& p = theme::colours();
    ScenesPanel panel;
    panel.setSize(panel.preferredWidth(), panel.preferredHeight());
    const auto image = panel.createComponentSnapshot(panel.getLocalBounds());
    EXPECT_TRUE(colourNear(image.getPixelAt(0, 0), p.divider, 0));
    EXPECT_TRUE(colourNear(image.getPixelAt(559, 252), p.divider, 0));
    for (const auto at : { juce::Point<int>{ 1, 1 }, { 120, 40 }, { 530, 235 } })
        EXPECT_TRUE(colourNear(image.getPixelAt(at.x, at.y), p.panel, 0)) << at.toString();
}

TEST(ScenesPanelLook, APlayingGridInAFocusedWindow)
{
    if (! corvel::test::displayIsAvailable())
        GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
    for (const auto mode : { theme::kDark, theme::kLight })
    {
        corvel::test::ModeScope scope(mode);
        const auto& p = theme::colours();
        SceneGrid grid;
        fillGrid(grid);
        ScenesPanel panel;
        panel.setModel(&grid);
        panel.setSize(panel.preferredWidth(), panel.preferredHeight());
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
        corvel::test::DesktopHost host(panel, { screen.getRight() - panel.getWidth() - 100, 60 });
        ASSERT_TRUE(pumpUntil([&] {
            host.component().toFront(true);
            panel.grabKeyboardFocus();
            return panel.hasKeyboardFocus(false);
        }));

        panel.setRunning(0, 1);
        panel.setQueued(0, 2);
        panel.setSongRow(0);
        panel.setSongPosition(0, 0, 3, 8, 0);
        panel.setHold(true);
        panel.setFillAvailable(true);
        panel.setActiveFill(2, 0);
        panel.setPadWindow(0, 0, 2, 2);
        panel.keyPressed(juce::KeyPress(juce::KeyPress::downKey)); // the cursor onto (1, 0)
        const auto over = ScenesPanel::cellBox(0, 2).getCentre().translated(20, 0).toFloat();
        panel.mouseMove(corvel::test::mouseAt(panel, over, over)); // over peak's MIDI half
        ASSERT_TRUE(pumpUntil([&] { return panel.blinkOn() && panel.hasKeyboardFocus(false); }));
        const auto image = panel.createComponentSnapshot(panel.getLocalBounds());
        corvel::test::savePng(image, juce::String("scenes_panel_") + theme::modeWord(mode));

        // The running cell at 30 % amber over the grid lines, its name in amber.
        const auto running = ScenesPanel::cellBox(0, 1);
        EXPECT_TRUE(colourNear(image.getPixelAt(running.getX() + 80, running.getY() + 8),
                               p.divider.overlaidWith(thirty(p.amber))));
        EXPECT_TRUE(hasInk(image, { running.getX() + 8, running.getY() + 4, 30, 14 }, p.amber,
                           p.divider.overlaidWith(thirty(p.amber))));
        // The queued cell: a 3 px green bar, nothing beyond it (its first column is under the
        // pad window's outline).
        const auto queued = ScenesPanel::cellBox(0, 2);
        for (int x = 1; x < 3; ++x)
            EXPECT_TRUE(colourNear(image.getPixelAt(queued.getX() + x, queued.getY() + 17), p.green)) << x;
        EXPECT_FALSE(colourNear(image.getPixelAt(queued.getX() + 3, queued.getY() + 17), p.green, 20));
        // Bar 3 of 8 in green at the right end of the first cell's name area; the rest is plain.
        const auto song = ScenesPanel::cellBox(0, 0);
        EXPECT_TRUE(hasInk(image, { song.getRight() - 40, song.getY() + 4, 32, 14 }, p.green, p.track));
        EXPECT_TRUE(colourNear(image.getPixelAt(song.getX() + 80, song.getY() + 8), p.track));
        EXPECT_FALSE(hasInk(image, song.withTrimmedTop(21), p.green, p.track));
        // Players 1..3 as 2 px strips across the cells' tops; the silent one faded.
        EXPECT_TRUE(colourNear(image.getPixelAt(queued.getX() + 25, queued.getY()), p.players[2]));
        EXPECT_TRUE(colourNear(image.getPixelAt(queued.getX() + 15, queued.getY()),
                               p.track.overlaidWith(p.players[1].withAlpha((juce::uint8) 97))));
        EXPECT_TRUE(colourNear(image.getPixelAt(queued.getX() + 25, queued.getY() + 2), p.track));
        // The song's stop square, the active fill's blue bar, the cursor and HOLD.
        EXPECT_TRUE(colourNear(image.getPixelAt(18, 47), p.green));
        const auto fill = ScenesPanel::cellBox(2, 0);
        EXPECT_TRUE(colourNear(image.getPixelAt(fill.getX() + 1, fill.getY() + 17), p.blue));
        const auto cursor = ScenesPanel::cellBox(1, 0);
        EXPECT_TRUE(colourNear(image.getPixelAt(cursor.getX() + 2, cursor.getY() + 4), p.text));
        EXPECT_TRUE(colourNear(image.getPixelAt(cursor.getX() + 84, cursor.getY() + 32), p.text));
        EXPECT_TRUE(colourNear(image.getPixelAt(cursor.getX() + 40, cursor.getY() + 17), p.field));
        const auto hold = panel.holdBox();
        EXPECT_TRUE(
            colourNear(image.getPixelAt(hold.getX() + 2, hold.getY() + 2), p.panel.overlaidWith(thirty(p.amber))));
        // The pad window's outline, 2 px outside its cells.
        EXPECT_TRUE(
            colourNear(image.getPixelAt(94, 60), p.raised.overlaidWith(p.blue.withAlpha((juce::uint8) 0xd9)), 4));

        // A held active fill blinks with the running cell.
        panel.setFillHeld(true);
        const auto held = panel.createComponentSnapshot(panel.getLocalBounds());
        EXPECT_TRUE(
            colourNear(held.getPixelAt(fill.getX() + 80, fill.getY() + 8), p.divider.overlaidWith(thirty(p.amber))));
        EXPECT_TRUE(colourNear(held.getPixelAt(fill.getX() + 1, fill.getY() + 17), p.amber));
    }
}

// The menu itself: a right click opens it on the desktop, and a pick comes back to the panel
// unless the grid was swapped meanwhile.
TEST(ScenesPanelLook, ARightClickOpensTheCellMenu)
{
    if (! corvel::test::displayIsAvailable())
        GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
    corvel::test::ModeScope dark(theme::kDark);
    SceneGrid grid, other;
    fillGrid(grid);
    ScenesPanel panel;
    panel.setModel(&grid);
    panel.setSize(panel.preferredWidth(), panel.preferredHeight());
    corvel::test::DesktopHost host(panel);
    std::vector<std::pair<int, int>> captures;
    panel.onCapture = [&](int r, int c) { captures.emplace_back(r, c); };

    auto& desktop = juce::Desktop::getInstance();
    const int windows = desktop.getNumComponents();
    const auto pick = [&](juce::Point<float> at, const std::function<void()>& meanwhile) {
        panel.mouseDown(corvel::test::mouseAt(panel, at, at, juce::ModifierKeys::rightButtonModifier));
        ASSERT_TRUE(pumpUntil([&] { return desktop.getNumComponents() > windows; }));
        meanwhile();
        auto* menu = desktop.getComponent(desktop.getNumComponents() - 1);
        menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        ASSERT_TRUE(pumpUntil([&] { return desktop.getNumComponents() == windows; }));
        ASSERT_TRUE(corvel::test::drainMessages()); // the answer is posted
    };
    const auto empty = ScenesPanel::cellBox(1, 3).getCentre().toFloat();
    pick(empty, [] {});
    EXPECT_EQ(captures, (std::vector<std::pair<int, int>>{ { 1, 3 } }));
    pick(empty, [&] { panel.setModel(&other); });
    EXPECT_EQ(captures.size(), 1u);
}

TEST(ScenesPanelLook, APlayerDraggedOverACellAndAColumn)
{
    corvel::test::ModeScope dark(theme::kDark);
    const auto& p = theme::colours();
    SceneGrid grid;
    fillGrid(grid);
    ScenesPanel panel;
    panel.setModel(&grid);
    panel.setSize(panel.preferredWidth(), panel.preferredHeight());
    panel.setDragActive(true);
    const auto colour = p.players[4];
    const auto drag = [&](juce::Point<int> at) {
        panel.itemDragMove({ corvel::project::playerDragDescription(4, colour.getARGB()), nullptr, at });
        return panel.createComponentSnapshot(panel.getLocalBounds());
    };

    const auto cell = ScenesPanel::cellBox(0, 1);
    const auto onCell = drag(cell.getCentre());
    corvel::test::savePng(onCell, "scenes_panel_drop_cell");
    EXPECT_EQ(panel.dropTarget().label, "ADD 5");
    EXPECT_TRUE(colourNear(onCell.getPixelAt(cell.getX(), cell.getY() + 17), colour));
    EXPECT_TRUE(colourNear(onCell.getPixelAt(cell.getRight() - 2, cell.getY() + 17), colour));
    EXPECT_TRUE(colourNear(onCell.getPixelAt(cell.getX() + 4, cell.getY() + 4), p.track)); // its name covered
    EXPECT_TRUE(hasInk(onCell, cell.reduced(6, 2).withTrimmedBottom(13), p.text, p.track));
    // While a drag is on, the ALL corner offers itself.
    EXPECT_TRUE(colourNear(onCell.getPixelAt(12, 12), p.raised));

    const auto column = ScenesPanel::columnNameBox(0);
    const auto onColumn = drag(column.getCentre());
    corvel::test::savePng(onColumn, "scenes_panel_drop_column");
    EXPECT_TRUE(colourNear(onColumn.getPixelAt(column.getX(), column.getY() + 10), colour));
    EXPECT_TRUE(colourNear(onColumn.getPixelAt(column.getX() + 3, column.getY() + 3), p.track));
    const auto reached = ScenesPanel::cellBox(0, 0);
    EXPECT_TRUE(colourNear(onColumn.getPixelAt(reached.getX(), reached.getY() + 17), colour));
    const auto fillCell = ScenesPanel::cellBox(2, 0); // fills take no players
    EXPECT_FALSE(colourNear(onColumn.getPixelAt(fillCell.getX(), fillCell.getY() + 17), colour, 20));
}
} // namespace
