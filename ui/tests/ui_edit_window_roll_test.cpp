// The edit window's roll at a fixed size, driven by constructed mouse, wheel and key events: what
// each gesture and key does to the notes, the view and the undo stack.

#include "support/WidgetTesting.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/ui/edit/EditWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using corvel::Note;
using corvel::PatternPtr;
using corvel::PlayerState;
using corvel::ui::EditWindow;
using corvel::test::mouseAt;

constexpr auto kLeft = juce::ModifierKeys::leftButtonModifier;
constexpr auto kRight = juce::ModifierKeys::rightButtonModifier;
constexpr auto kShift = juce::ModifierKeys::shiftModifier;
constexpr auto kCtrl = juce::ModifierKeys::commandModifier;
constexpr auto kAlt = juce::ModifierKeys::altModifier;

struct Roll : public ::testing::Test
{
    corvel::test::TempAppData appData;
    PlayerState player;
    EditWindow window;
    int published = 0;

    Roll()
    {
        window.setSize(1420, 420); // x0 440, 980 px wide, 17 rows from 18 down 398 px
        // The audio thread's side: every published part is taken at once.
        window.onPartChanged = [this](const std::vector<Note>&) {
            ++published;
            PatternPtr out;
            while (player.patternIn.pop(out))
                out = nullptr;
        };
    }

    void bind(std::vector<Note> part = {})
    {
        window.bind(&player, 0, theme::colours().players[0], "1", std::move(part), {});
    }

    juce::Point<float> at(double beat, int row, int dx = 0) const
    {
        const int k = window.lowestRow() + window.rowCount() - 1 - row;
        return { (float) (window.xForBeat(beat) + dx), (float) (window.rowTop(k) + 3) };
    }

    /** A press with the left button unless the right one is given. */
    void press(juce::Point<float> p, int mods = 0, int clicks = 1)
    {
        down = p;
        const int button = (mods & kRight) != 0 ? 0 : (int) kLeft;
        window.mouseDown(mouseAt(window, p, p, juce::ModifierKeys(mods | button), clicks));
    }
    void drag(juce::Point<float> p, int mods = 0)
    {
        window.mouseDrag(mouseAt(window, p, down, juce::ModifierKeys(mods | kLeft), 1, true));
    }
    void release(juce::Point<float> p, int mods = 0)
    {
        window.mouseUp(mouseAt(window, p, down, juce::ModifierKeys(mods)));
    }
    void click(juce::Point<float> p, int mods = 0)
    {
        press(p, mods);
        release(p, mods);
    }

    const Note& note(int i) const { return window.editedNotes()[(size_t) i]; }
    juce::Point<float> down;
};

TEST_F(Roll, AClickWritesASelectedStepOnTheRoundedGridStep)
{
    bind();
    const float x = (float) window.rollX() + (float) (1.9 * 0.25 / 4.0 * window.rollWidth());
    click({ x, (float) window.rowTop(8) + 3 });
    ASSERT_EQ(window.editedNotes().size(), 1u);
    EXPECT_DOUBLE_EQ(note(0).start, 0.5);
    EXPECT_DOUBLE_EQ(note(0).len, 0.25);
    EXPECT_FLOAT_EQ(note(0).vel, 0.8f);
    EXPECT_EQ(note(0).semi, window.rowAt(window.rowTop(8) + 3));
    EXPECT_EQ(window.selectedNotes(), std::set<int>{ 0 });
    EXPECT_EQ(published, 1);

    window.writeNoteAt(at(0.5, note(0).semi).toInt()); // the same row and start
    EXPECT_EQ(window.editedNotes().size(), 1u);
}

TEST_F(Roll, ADoubleClickWritesThenDeletesAndARightClickDeletesOnlyANote)
{
    bind();
    const auto p = at(1.0, 3, 10);
    click(p);       // the first click writes
    press(p, 0, 2); // the second lands on the new note
    release(p);
    window.mouseDoubleClick(mouseAt(window, p, p, juce::ModifierKeys(kLeft), 2));
    EXPECT_TRUE(window.editedNotes().empty());

    bind({ { 1.0, 1.0, 3, 0.8f } });
    press(at(3.0, 3, 10), kRight); // empty space
    EXPECT_EQ(window.editedNotes().size(), 1u);
    press(at(1.0, 3, 10), kRight);
    EXPECT_TRUE(window.editedNotes().empty());
}

TEST_F(Roll, ShiftOnASelectedNoteDeselectsItWithoutADrag)
{
    bind({ { 1.0, 1.0, 3, 0.8f }, { 2.0, 1.0, 3, 0.8f } });
    window.selectAll();
    press(at(1.0, 3, 10), kShift);
    EXPECT_EQ(window.selectedNotes(), std::set<int>{ 1 });
    EXPECT_EQ(window.currentGesture(), EditWindow::noGesture);
}

TEST_F(Roll, AMoveStaysWithinTheEditLimitAndTheRowRange)
{
    bind({ { 0.0, 0.5, 0, 0.8f } });
    ASSERT_DOUBLE_EQ(window.editLimit(), 8.0); // free length: twice the loop
    press(at(0.0, 0, 10));
    drag({ 5000.0f, -500.0f });
    EXPECT_DOUBLE_EQ(note(0).start, 7.5);
    EXPECT_EQ(note(0).semi, window.lowestRow() + window.rowCount() - 1); // the top visible row
    release({ 5000.0f, -500.0f });

    bind({ { 2.0, 0.5, -30, 0.8f } });
    window.scrollRows(-100);
    ASSERT_EQ(window.lowestRow(), -36);
    press(at(2.0, -30, 10));
    drag({ -500.0f, 5000.0f });
    EXPECT_DOUBLE_EQ(note(0).start, 0.0);
    EXPECT_EQ(note(0).semi, -36);
}

TEST_F(Roll, TheLengthDragKeepsHalfAStepAndTheLimitYetAlwaysOneStep)
{
    player.seqLengthBarsX100 = 100; // fixed 4 beats: the limit is the 16-beat timeline
    bind({ { 1.0, 0.1, 0, 0.8f }, { 15.9, 0.05, 2, 0.8f } });
    window.setZoom(window.minZoom()); // all 16 beats in view
    press(at(1.1, 0, -2));
    ASSERT_EQ(window.currentGesture(), EditWindow::noteLength);
    drag(at(0.0, 0));
    EXPECT_DOUBLE_EQ(note(0).len, 0.125) << "half a grid step";
    drag(at(30.0, 0));
    EXPECT_DOUBLE_EQ(note(0).len, 15.0) << "up to the limit";
    release(at(30.0, 0));

    press(at(15.95, 2, -2));
    ASSERT_EQ(window.currentGesture(), EditWindow::noteLength);
    drag({ 5000.0f, at(15.95, 2).y });
    EXPECT_DOUBLE_EQ(note(1).len, 0.25) << "one step even at the limit";
}

TEST_F(Roll, AltDragChangesVelocityInTenthsPerTenPixelsWithinItsRange)
{
    bind({ { 1.0, 1.0, 0, 0.5f } });
    const auto p = at(1.0, 0, 20);
    press(p, kAlt);
    ASSERT_EQ(window.currentGesture(), EditWindow::noteVelocity);
    drag(p.translated(0.0f, -10.0f), kAlt);
    EXPECT_NEAR(note(0).vel, 0.6f, 1e-6);
    drag(p.translated(0.0f, -200.0f), kAlt);
    EXPECT_FLOAT_EQ(note(0).vel, 1.0f);
    drag(p.translated(0.0f, 300.0f), kAlt);
    EXPECT_FLOAT_EQ(note(0).vel, 0.05f);
}

TEST_F(Roll, EachDragPushesOneUndoStepAndPublishesEveryMove)
{
    bind({ { 1.0, 1.0, 0, 0.8f } });
    const auto undoBefore = window.undoDepth();
    const int before = published;
    press(at(1.0, 0, 20));
    for (int i = 1; i <= 4; ++i)
        drag(at(1.0 + i * 0.25, 0, 20));
    release(at(2.0, 0, 20));
    EXPECT_EQ(window.undoDepth(), undoBefore + 1);
    EXPECT_EQ(published - before, 4);
    EXPECT_DOUBLE_EQ(note(0).start, 2.0);
}

TEST_F(Roll, AMarqueeSelectsWhatItTouchesAndShiftAddsToIt)
{
    bind({ { 0.5, 0.5, 2, 0.8f }, { 2.0, 0.5, 2, 0.8f }, { 2.0, 0.5, 9, 0.8f } });
    press(at(0.25, 1, 2));
    drag(at(1.0, 3, 2)); // touches the first note's end
    release(at(1.0, 3, 2));
    EXPECT_EQ(window.selectedNotes(), std::set<int>{ 0 });
    EXPECT_TRUE(window.editedNotes().size() == 3u) << "a marquee writes nothing";

    press(at(1.9, 3, 0), kShift);
    drag(at(2.2, 2, 0), kShift);
    release(at(2.2, 2, 0), kShift);
    EXPECT_EQ(window.selectedNotes(), (std::set<int>{ 0, 1 }));
}

TEST_F(Roll, TheRulerMovesTheStartTheEndOrTheWholeLoopButNotInFill)
{
    bind({ { 0.0, 1.0, 0, 0.8f } });
    window.setZoom(window.minZoom()); // 16 beats in view, the loop 0..4
    auto ruler = [&](double beat) { return juce::Point<float>((float) window.xForBeat(beat), 6.0f); };
    press(ruler(4.0));
    ASSERT_EQ(window.currentGesture(), EditWindow::loopEndEdge);
    drag(ruler(8.0));
    release(ruler(8.0));
    EXPECT_DOUBLE_EQ(window.loopLengthBeats(), 8.0);
    EXPECT_EQ(player.seqLengthBarsX100.load(), 200);

    press(ruler(0.0));
    ASSERT_EQ(window.currentGesture(), EditWindow::loopStartEdge);
    drag(ruler(2.0));
    release(ruler(2.0));
    EXPECT_DOUBLE_EQ(window.loopStart(), 2.0);
    EXPECT_DOUBLE_EQ(window.loopLengthBeats(), 6.0);

    press(ruler(5.0));
    ASSERT_EQ(window.currentGesture(), EditWindow::wholeLoop);
    drag(ruler(9.0));
    release(ruler(9.0));
    EXPECT_DOUBLE_EQ(window.loopStart(), 6.0);
    EXPECT_DOUBLE_EQ(window.loopLengthBeats(), 6.0);
    EXPECT_EQ(player.loopStartBarsX100.load(), 150);

    window.setMode(1);
    press(ruler(2.0));
    EXPECT_EQ(window.currentGesture(), EditWindow::noGesture);
    EXPECT_DOUBLE_EQ(window.editLimit(), 4.0);
}

TEST_F(Roll, UndoKeepsTheLast64Edits)
{
    bind();
    for (int i = 0; i < 70; ++i)
        window.writeNoteAt(at((i % 16) * 0.25, i / 16, 2).toInt());
    ASSERT_EQ(window.editedNotes().size(), 70u);
    EXPECT_EQ(window.undoDepth(), 64u);
    for (int i = 0; i < 70; ++i)
        window.undo();
    EXPECT_EQ(window.editedNotes().size(), 6u);
}

TEST_F(Roll, QuantizingTwiceStartsFromTheSameRememberedStarts)
{
    bind({ { 0.1, 0.2, 0, 0.8f }, { 1.4, 0.2, 0, 0.8f } });
    window.quantFader.onPress();
    window.quantFader.onChange(1.0f);
    EXPECT_DOUBLE_EQ(note(0).start, 0.0);
    EXPECT_DOUBLE_EQ(note(1).start, 1.5);
    window.quantFader.onPress();
    window.quantFader.onChange(0.5f);
    EXPECT_NEAR(note(0).start, 0.05, 1e-9);
    EXPECT_NEAR(note(1).start, 1.45, 1e-9);
    EXPECT_EQ(window.undoDepth(), 1u);
}

TEST_F(Roll, ADuplicateWithoutRoomChangesNothing)
{
    player.seqLengthBarsX100 = 100; // a fixed 4-beat part: nothing may pass its 16-beat timeline
    bind({ { 0.0, 16.0, 0, 0.8f } });
    window.selectAll();
    const auto depth = window.undoDepth();
    const auto notes = window.editedNotes();
    const int before = published;
    window.duplicateSelection();
    EXPECT_TRUE(corvel::notes::sameNotes(window.editedNotes(), notes));
    EXPECT_EQ(window.undoDepth(), depth);
    EXPECT_EQ(published, before);
}

struct KeyCase
{
    const char* name;
    juce::KeyPress key;
    bool select; // the first note picked with a click before the key
    bool handled;
    std::function<void(EditWindow&)> expect;
};

juce::KeyPress key(int code, int mods = 0) { return juce::KeyPress(code, juce::ModifierKeys(mods), 0); }

TEST_F(Roll, EveryKeyOfTheRollDoesItsJob)
{
    using K = juce::KeyPress;
    using W = EditWindow;
    const std::vector<Note> part{ { 1.0, 0.5, 0, 0.8f }, { 2.0, 0.5, 4, 0.8f } };
    auto count = [](size_t n) { return [n](W& w) { EXPECT_EQ(w.editedNotes().size(), n); }; };
    auto start = [](double b) { return [b](W& w) { EXPECT_DOUBLE_EQ(w.editedNotes()[0].start, b); }; };
    auto length = [](double b) { return [b](W& w) { EXPECT_DOUBLE_EQ(w.editedNotes()[0].len, b); }; };
    auto semi = [](int s) { return [s](W& w) { EXPECT_EQ(w.editedNotes()[0].semi, s); }; };
    auto rows = [](int n) { return [n](W& w) { EXPECT_EQ(w.rowCount(), n); }; };
    auto zoom = [](double z) { return [z](W& w) { EXPECT_NEAR(w.zoomLevel(), z, 1e-9); }; };
    const std::vector<KeyCase> cases{
        { "Delete", key(K::deleteKey), true, true, count(1) },
        { "Backspace, nothing picked", key(K::backspaceKey), false, true, count(2) },
        { "Ctrl+D", key('d', kCtrl), true, true, count(3) },
        { "Ctrl+A", key('a', kCtrl), false, true, [](W& w) { EXPECT_EQ(w.selectedNotes().size(), 2u); } },
        { "Ctrl+Z, nothing to undo", key('z', kCtrl), false, true, count(2) },
        { "Ctrl+[", key('[', kCtrl), true, true, length(0.25) },
        { "Ctrl+]", key(']', kCtrl), true, true, length(0.75) },
        { "Ctrl+Right", key(K::rightKey, kCtrl), true, true, start(1.25) },
        { "Ctrl+Shift+Right: a bar, snapped to bars", key(K::rightKey, kCtrl | kShift), true, true, start(4.0) },
        { "Ctrl+Left, nothing picked", key(K::leftKey, kCtrl), false, true,
          [](W& w) {
              EXPECT_DOUBLE_EQ(w.editedNotes()[0].start, 1.0);
              EXPECT_DOUBLE_EQ(w.scroll(), 0.0);
          } },
        { "Ctrl+Up", key(K::upKey, kCtrl), true, true, semi(1) },
        { "Ctrl+Shift+Down", key(K::downKey, kCtrl | kShift), true, true, semi(-12) },
        { "S", key('s'), false, true, [](W& w) { EXPECT_FALSE(w.snapOn()); } },
        { "Ctrl+S is the main window's", key('s', kCtrl), false, false, [](W& w) { EXPECT_TRUE(w.snapOn()); } },
        { "G", key('G'), false, true, [](W& w) { EXPECT_DOUBLE_EQ(w.gridStep(), 1.0 / 3.0); } },
        { "+", key('+'), false, true, rows(6) },
        { "=", key('='), false, true, rows(6) },
        { "-", key('-'), false, true, rows(29) },
        { "_", key('_'), false, true, rows(29) },
        { "Ctrl+=", key('=', kCtrl), false, true, zoom(1.6) },
        { "Ctrl+-", key('-', kCtrl), false, true, zoom(1.0 / 1.6) },
        { "Right", key(K::rightKey), true, true, start(1.25) },
        { "Right, nothing picked", key(K::rightKey), false, true, [](W& w) { EXPECT_DOUBLE_EQ(w.scroll(), 4.0); } },
        { "Shift+Right, nothing picked", key(K::rightKey, kShift), false, true,
          [](W& w) { EXPECT_DOUBLE_EQ(w.scroll(), w.visibleBeats()); } },
        { "Up", key(K::upKey), true, true, semi(1) },
        { "Shift+Down", key(K::downKey, kShift), true, true, semi(-12) },
        { "Shift+Up, nothing picked", key(K::upKey, kShift), false, true, [](W& w) { EXPECT_EQ(w.lowestRow(), 10); } },
        { "Down, nothing picked", key(K::downKey), false, true, rows(29) },
        { "Esc", key(K::escapeKey), false, true, count(2) },
        { "Ctrl+Esc", key(K::escapeKey, kCtrl), false, true, count(2) },
        { "Q", key('q'), false, false, count(2) },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        player.seqLengthBarsX100 = 200; // a fixed 8-beat part on a 32-beat timeline
        bind(part);
        // The view survives a rebinding: each case starts from the first one's.
        window.setGridStep(0.25);
        window.resetRows();
        if (! window.snapOn())
            window.snapPill.onClick();
        if (c.select)
            click(at(1.0, 0, 10));
        int closes = 0;
        window.onClose = [&] { ++closes; };
        EXPECT_EQ(window.keyPressed(c.key), c.handled);
        c.expect(window);
        EXPECT_EQ(closes, c.key.getKeyCode() == K::escapeKey ? 1 : 0);
    }
    window.onClose = nullptr;
    EXPECT_FALSE(window.keyPressed(key(K::escapeKey))) << "Esc without a close hook is not taken";

    // Ctrl+Shift+Z, the redo key, is taken but never undoes a further step; Ctrl+Z still does.
    bind(part);
    click(at(1.0, 0, 10));
    ASSERT_TRUE(window.keyPressed(key(K::deleteKey)));
    ASSERT_EQ(window.editedNotes().size(), 1u);
    EXPECT_TRUE(window.keyPressed(key('Z', kCtrl | kShift)));
    EXPECT_EQ(window.editedNotes().size(), 1u);
    EXPECT_EQ(window.undoDepth(), 1u);
    EXPECT_TRUE(window.keyPressed(key('z', kCtrl)));
    EXPECT_EQ(window.editedNotes().size(), 2u);
    window.setView(EditWindow::sampleView);
    EXPECT_FALSE(window.keyPressed(key('s'))) << "the keys belong to the roll view";
}

TEST_F(Roll, TheWheelStepsRowsZoomsAboutTheMouseAndScrollsTime)
{
    bind({ { 0.0, 16.0, 0, 0.8f } }); // a 16-beat part: 64 beats of timeline
    auto wheel = [&](float dx, float dy, int mods, float x = 600.0f) {
        juce::MouseWheelDetails d{};
        d.deltaX = dx;
        d.deltaY = dy;
        window.mouseWheelMove(mouseAt(window, { x, 200.0f }, { x, 200.0f }, juce::ModifierKeys(mods)), d);
    };
    const int low = window.lowestRow();
    for (int i = 0; i < 3; ++i)
        wheel(0.0f, 0.03f, 0);
    EXPECT_EQ(window.lowestRow(), low);
    wheel(0.0f, 0.03f, 0);
    EXPECT_EQ(window.lowestRow(), low + 1) << "the fourth small turn shows a higher row";

    const double beatUnder = window.beatAtX(900);
    wheel(0.0f, 1.0f, kCtrl, 900.0f);
    EXPECT_NEAR(window.zoomLevel(), 1.6, 1e-9);
    EXPECT_NEAR(window.beatAtX(900), beatUnder, 0.02);
    wheel(0.0f, -1.0f, kAlt, 900.0f);
    EXPECT_NEAR(window.zoomLevel(), 1.0, 1e-9);

    const double scroll = window.scroll();
    wheel(0.0f, -0.5f, kShift);
    EXPECT_NEAR(window.scroll(), scroll + 0.5 * window.visibleBeats(), 1e-9);
    EXPECT_EQ(window.lowestRow(), low + 1);
}

TEST_F(Roll, TheViewRowsAndGridKeepTheirRanges)
{
    bind({ { 0.0, 16.0, 0, 0.8f } });
    EXPECT_DOUBLE_EQ(window.timelineSpan(), 64.0);
    EXPECT_DOUBLE_EQ(window.minZoom(), 0.25);
    EXPECT_DOUBLE_EQ(window.maxZoom(), 16.0);
    EXPECT_NEAR(window.viewFader.getValue(), 1.0f / 3.0f, 1e-6);
    window.setZoom(100.0);
    EXPECT_DOUBLE_EQ(window.zoomLevel(), 16.0);
    window.setZoomFromSlider(0.0f);
    EXPECT_DOUBLE_EQ(window.zoomLevel(), 0.25);

    window.setRowsBy(-100);
    EXPECT_EQ(window.rowCount(), 6);
    window.setRowsBy(100);
    EXPECT_EQ(window.rowCount(), 49);
    EXPECT_EQ(window.lowestRow(), -18) << "the middle kept, inside -36..36";

    std::vector<std::string> captions;
    for (int i = 0; i < 5; ++i)
    {
        window.cycleGrid();
        captions.push_back(window.gridPill.getText().toStdString());
    }
    EXPECT_EQ(captions, (std::vector<std::string>{ "1/8T", "1/32", "1/4", "1/8", "1/16" }));
    window.setGridStep(0.3);
    window.cycleGrid();
    EXPECT_EQ(window.gridPill.getText(), "1/8");
    EXPECT_DOUBLE_EQ(window.gridStep(), 0.5);
}

TEST_F(Roll, RefreshingAStoppedPlayerRepaintsNothing)
{
    bind({ { 0.0, 1.0, 0, 0.8f } });
    corvel::test::RepaintCounter repaints(window);
    for (int i = 0; i < 100; ++i)
        window.refresh();
    EXPECT_EQ(repaints.count(), 0);
    player.rollPosition = 1.0;
    window.refresh();
    EXPECT_EQ(repaints.count(), 1);
    const auto area = window.noteArea();
    EXPECT_EQ(repaints.lastArea(), juce::Rectangle<int>(window.xForBeat(1.0), area.getY(), 1, area.getHeight()));

    // Moving on, only the column the line left and the one it reached are painted again; a
    // move smaller than a pixel paints nothing.
    const double pixel = window.beatAtX(window.xForBeat(1.0) + 1) - window.beatAtX(window.xForBeat(1.0));
    player.rollPosition = 1.0 + 0.2 * pixel;
    window.refresh();
    EXPECT_EQ(repaints.count(), 1);
    player.rollPosition = 2.0;
    window.refresh();
    EXPECT_EQ(repaints.count(), 3);
    EXPECT_EQ(repaints.lastArea(), juce::Rectangle<int>(window.xForBeat(2.0), area.getY(), 1, area.getHeight()));
}
} // namespace
