// How the edit window looks: painted off screen at 1420 × 420 in both themes, probed where a
// colour matters, and saved as PNGs (build/ui/snapshots/).

#include "support/WidgetTesting.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/ui/edit/EditWindow.h"

#include <gtest/gtest.h>

namespace
{
using corvel::Note;
using corvel::PlayerState;
using corvel::ui::EditWindow;
using corvel::test::alpha;
using corvel::test::blend;
using corvel::test::colourNear;
using corvel::test::expectPixel;
using corvel::test::mouseAt;

class EditLooks : public ::testing::TestWithParam<theme::Mode>
{
protected:
    EditLooks() { window.setSize(1420, 420); }

    void bind(std::vector<Note> part)
    {
        window.bind(&player, 2, theme::darkPalette().players[2], "3  bass", std::move(part), {});
    }

    juce::Image paint() { return corvel::test::paintOnWindow(window); }

    /** The middle of row value `row`, and its key cell's left edge. */
    int rowMiddle(int row) const
    {
        const int k = window.lowestRow() + window.rowCount() - 1 - row;
        return (window.rowTop(k) + window.rowTop(k + 1)) / 2;
    }
    int keyCellX() const { return window.rollX() - 26 + 1; }

    /** Whether anything is drawn over a cell's fill between x0 and x1 on line y (a label). */
    static bool marked(const juce::Image& image, int x0, int x1, int y0, int y1)
    {
        const auto fill = image.getPixelAt(x0, y0);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (! colourNear(image.getPixelAt(x, y), fill, 24))
                    return true;
        return false;
    }

    corvel::test::ModeScope scope{ GetParam() };
    const theme::Palette& p = theme::colours();
    const juce::Colour c = theme::adapt(theme::darkPalette().players[2]);
    PlayerState player;
    EditWindow window;
};

TEST_P(EditLooks, TheRollShowsKeysNotesLoopAndPlayhead)
{
    player.seqLengthBarsX100 = 100; // a 4-beat loop on a 16-beat timeline
    bind({ { 1.0, 0.5, 2, 0.5f }, { 2.0, 0.5, 4, 1.0f }, { 6.0, 1.0, 2, 0.5f } });
    window.setZoom(window.minZoom()); // all 16 beats
    window.playerControls().setVisible(true);
    window.mouseDown(mouseAt(window, { (float) window.xForBeat(2.0) + 10.0f, (float) rowMiddle(4) },
                             { (float) window.xForBeat(2.0) + 10.0f, (float) rowMiddle(4) },
                             juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    window.mouseUp(mouseAt(window, {}, {}, {}));
    player.rollPosition = 3.0;
    window.refresh();
    const auto image = paint();
    corvel::test::savePng(image, juce::String("edit-window-roll-") + theme::modeWord(GetParam()));

    // The key column: C0 red, C1 blue, both labelled; black keys on field rows.
    expectPixel(image, keyCellX(), rowMiddle(0), p.red, "key cell of 0");
    expectPixel(image, keyCellX(), rowMiddle(12), p.blue, "key cell of 12");
    EXPECT_TRUE(marked(image, keyCellX(), keyCellX() + 21, rowMiddle(0) - 4, rowMiddle(0) + 4)) << "C0 label";
    EXPECT_FALSE(marked(image, keyCellX(), keyCellX() + 21, rowMiddle(2) - 4, rowMiddle(2) + 4)) << "no label on D";
    expectPixel(image, keyCellX(), rowMiddle(1), p.keyBlack, "black key cell");
    expectPixel(image, window.rollX() + 5, rowMiddle(1), p.field, "black-key row");
    expectPixel(image, window.rollX() + 5, rowMiddle(2), p.panelHover, "white-key row");

    // Notes: alpha from velocity, a 2-px outline when picked, dimmed outside the loop.
    const int inside = window.xForBeat(1.0) + 7, picked = window.xForBeat(2.0), outside = window.xForBeat(6.0) + 7;
    expectPixel(image, inside, rowMiddle(2), blend(p.panelHover, c.withAlpha(0.5f * 0.6f + 0.35f)), "note at 0.5");
    expectPixel(image, picked + 7, rowMiddle(4), blend(p.panelHover, c.withAlpha(0.95f)), "note at 1.0");
    expectPixel(image, picked, rowMiddle(4), p.text, "picked outline");
    expectPixel(image, picked + 1, rowMiddle(4), p.text, "picked outline, second pixel");
    const auto shaded = blend(p.panelHover, alpha(p.backdrop, 107));
    expectPixel(image, outside, rowMiddle(2), blend(shaded, c.withAlpha(0.34f * 0.65f)), "note outside the loop");
    expectPixel(image, outside, rowMiddle(7), shaded, "shading outside the loop");

    expectPixel(image, window.xForBeat(3.0), rowMiddle(7), p.orange, "playhead");
}

TEST_P(EditLooks, TheKeyColumnMarksTheOctavesBelowAndTheMarquee)
{
    bind({ { 1.0, 0.5, 2, 0.5f } });
    window.scrollRows(-10); // rows -12..4
    const juce::Point<float> from{ (float) window.xForBeat(2.0), (float) rowMiddle(-5) };
    const juce::Point<float> to{ (float) window.xForBeat(3.5), (float) rowMiddle(-9) };
    window.mouseDown(mouseAt(window, from, from, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)));
    window.mouseDrag(mouseAt(window, to, from, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 1, true));
    const auto image = paint();
    expectPixel(image, keyCellX(), rowMiddle(-12), p.blue, "key cell of -12");
    const int x = window.xForBeat(2.5) + 5;
    expectPixel(image, x, rowMiddle(-7), blend(p.panelHover, alpha(p.text, 26)), "marquee fill");
}

TEST_P(EditLooks, AnEmptyRollShowsItsHintAndASmallRollDrawsNoNotes)
{
    bind({});
    auto image = paint();
    corvel::test::savePng(image, juce::String("edit-window-empty-") + theme::modeWord(GetParam()));
    const auto area = window.noteArea();
    const int y = area.getCentreY();
    EXPECT_TRUE(marked(image, area.getX() + 200, area.getRight() - 200, y - 3, y + 3)) << "the hint line";

    // 49 rows in 200 px: rows under 4 px keep their lines and keys but show no notes.
    window.setSize(1420, 200);
    bind({ { 0.5, 2.0, 0, 1.0f } });
    window.setRowsBy(49);
    ASSERT_EQ(window.rowCount(), 49);
    image = paint();
    expectPixel(image, window.xForBeat(1.6), rowMiddle(0), p.panelHover, "no note in a 3-px row");
    expectPixel(image, keyCellX(), rowMiddle(0), p.red, "the key cell still draws");
}

TEST_P(EditLooks, AShortNoteIsThreePixelsAndAWholeTimelineShowsOnlyBeats)
{
    bind({ { 1.0, 0.01, 7, 1.0f } });
    auto image = paint();
    const int x1 = window.xForBeat(1.0), y = rowMiddle(7);
    EXPECT_FALSE(colourNear(image.getPixelAt(x1 + 2, y), p.panelHover, 6)) << "third pixel of the note";
    expectPixel(image, x1 + 3, y, p.panelHover, "past the note");

    window.setSize(1040, 420);        // a 600-px roll
    bind({ { 12.0, 4.0, 0, 1.0f } }); // a 16-beat part: a 64-beat timeline
    window.setZoom(window.minZoom());
    ASSERT_EQ(window.rollWidth(), 600);
    ASSERT_DOUBLE_EQ(window.visibleBeats(), 64.0);
    image = paint();
    const int row = rowMiddle(7);
    expectPixel(image, window.xForBeat(0.5), row, p.panelHover, "no sixteenth or eighth line");
    expectPixel(image, window.xForBeat(1.0), row, blend(p.panelHover, p.grid), "beat line");
    expectPixel(image, window.xForBeat(8.0), row, blend(p.panelHover, p.gridStrong), "bar line");
}

TEST_P(EditLooks, SliceRowsAreNumberedFromTheBottomAndTheUnusedOnesDark)
{
    bind({});
    window.setSliceRows(true, 8);
    ASSERT_EQ(window.rowCount(), 8);
    auto image = paint();
    corvel::test::savePng(image, juce::String("edit-window-slices-") + theme::modeWord(GetParam()));
    expectPixel(image, keyCellX(), rowMiddle(0), p.keyWhite, "slice 1 key");
    expectPixel(image, keyCellX(), rowMiddle(7), p.keyBlack, "slice 8 key");
    EXPECT_TRUE(marked(image, keyCellX(), keyCellX() + 21, rowMiddle(0) - 4, rowMiddle(0) + 4)) << "label 1";
    EXPECT_TRUE(marked(image, keyCellX(), keyCellX() + 21, rowMiddle(7) - 4, rowMiddle(7) + 4)) << "label 8";
    EXPECT_EQ(window.rowAt(rowMiddle(0)), 0) << "slice 1 is the bottom row";

    window.setSliceRows(false, 0);
    window.setSliceRows(true, 4);
    ASSERT_EQ(window.rowCount(), 6);
    image = paint();
    const int x = window.rollX() + 5;
    expectPixel(image, x, rowMiddle(3), p.field, "slice 4 (odd row)");
    expectPixel(image, x, rowMiddle(2), p.panelHover, "slice 3 (even row)");
    expectPixel(image, x, rowMiddle(4), blend(p.panelHover, p.field.withAlpha(0.6f)), "unused slice 5");
    expectPixel(image, keyCellX(), rowMiddle(4), blend(p.panel, p.keyWhite.withAlpha(0.35f)), "unused slice 5 key");
}

TEST_P(EditLooks, TheSampleViewWithoutAPlayerSaysSo)
{
    window.setView(EditWindow::sampleView);
    const auto image = paint();
    corvel::test::savePng(image, juce::String("edit-window-sample-") + theme::modeWord(GetParam()));
    const int P = window.sidePanelWidth();
    expectPixel(image, P + 10, 12, p.field, "the sample area");
    const int cx = (P + 6 + 1420 - 6) / 2, cy = 210;
    EXPECT_TRUE(marked(image, cx - 40, cx + 40, cy - 6, cy + 6)) << "\"no player\"";
}

INSTANTIATE_TEST_SUITE_P(BothThemes, EditLooks, ::testing::Values(theme::kDark, theme::kLight), corvel::test::modeName);
} // namespace
