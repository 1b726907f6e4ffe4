// The edit window bound to a real player state with no engine: the test takes patterns out of the
// player's rings the way the audio thread does, so full rings, waiting edits and loop values can
// be seen exactly.

#include "support/WidgetTesting.h"

#include "corvel/app/GeneralSettings.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/ui/edit/EditWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using corvel::Note;
using corvel::PatternPtr;
using corvel::PlayerState;
using corvel::ui::EditWindow;

std::shared_ptr<const corvel::SampleData> silence(int frames = 96000)
{
    return std::make_shared<const corvel::SampleData>("pad", "/tmp/pad.wav", std::vector<float>((size_t) frames),
                                                      std::vector<float>((size_t) frames), 48000.0f);
}

struct Edit : public ::testing::Test
{
    corvel::test::TempAppData appData;
    PlayerState player;
    EditWindow window;
    std::vector<std::vector<Note>> parts, fills;

    Edit()
    {
        window.setSize(1420, 420);
        window.onPartChanged = [this](const std::vector<Note>& n) { parts.push_back(n); };
        window.onFillChanged = [this](const std::vector<Note>& n) { fills.push_back(n); };
    }

    void bind(std::vector<Note> part = {}, std::vector<Note> fill = {})
    {
        window.bind(&player, 3, theme::colours().players[3], "4  pad", std::move(part), std::move(fill));
    }

    /** The audio thread's side: the oldest waiting pattern, or null. */
    static PatternPtr pop(corvel::HandoffQueue<PatternPtr, 4>& ring)
    {
        PatternPtr out;
        return ring.pop(out) ? out : nullptr;
    }

    /** Takes every pattern waiting, like a block that keeps only the newest. */
    static int drain(corvel::HandoffQueue<PatternPtr, 4>& ring)
    {
        int n = 0;
        while (pop(ring) != nullptr)
            ++n;
        return n;
    }

    void fillRing()
    {
        for (int i = 0; i < (int) decltype(player.patternIn)::kCapacity; ++i)
            ASSERT_TRUE(player.patternIn.push(corvel::makePattern({}, 4.0)));
    }
};

TEST_F(Edit, NotesFromTheOwnerArePublishedAsTheirPatternsAndAPublishedPartIsOnlyShown)
{
    bind();
    drain(player.patternIn);
    parts.clear();

    const std::vector<Note> part{ { 0.0, 1.0, 0, 0.8f }, { 6.0, 1.0, 2, 0.8f } }; // fits 8 beats
    window.setNotes(part);
    auto published = pop(player.patternIn);
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(published->notes.size(), 2u);
    EXPECT_DOUBLE_EQ(published->lengthBeats, window.loopLengthBeats());
    EXPECT_DOUBLE_EQ(published->lengthBeats, 8.0);
    EXPECT_EQ(drain(player.patternIn), 0) << "one pattern for one hand-over";
    ASSERT_FALSE(parts.empty());
    EXPECT_TRUE(corvel::notes::sameNotes(parts.back(), part));

    window.setFill({ { 1.0, 0.5, 0, 0.5f } });
    auto fill = pop(player.fillIn);
    ASSERT_NE(fill, nullptr);
    EXPECT_DOUBLE_EQ(fill->lengthBeats, 4.0);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(window.stashedNotes().size(), 1u);

    parts.clear();
    window.setPart({ { 2.0, 1.0, 5, 0.8f } });
    EXPECT_EQ(pop(player.patternIn), nullptr);
    EXPECT_TRUE(parts.empty());
    EXPECT_EQ(window.editedNotes().size(), 1u);
}

TEST_F(Edit, AnEqualRecordingDoesNotRepaintAndFillShowsNone)
{
    bind();
    corvel::test::RepaintCounter repaints(window);
    const std::vector<Note> take{ { 0.0, 0.5, 3, 0.9f } };
    window.setRecordingNotes(take);
    EXPECT_EQ(repaints.count(), 1);
    auto same = take;
    same[0].vel = 0.2f; // velocity is not compared
    window.setRecordingNotes(same);
    EXPECT_EQ(repaints.count(), 1);

    window.setMode(1);
    window.setRecordingNotes(take);
    EXPECT_TRUE(window.recordingNotes().empty());
}

TEST_F(Edit, AFullRingKeepsOnlyTheNewestEditAndItsLoopValues)
{
    bind({ { 0.0, 1.0, 0, 0.8f } });
    drain(player.patternIn);
    parts.clear();
    fillRing();

    window.setLoop(0.0, 8.0);                                               // the first edit, refused
    window.writeNoteAt({ window.xForBeat(2.0) + 2, window.rowTop(5) + 2 }); // the second, refused
    EXPECT_EQ(parts.size(), 2u);
    EXPECT_EQ(player.seqLengthBarsX100.load(), 0) << "the loop waits for its part";
    EXPECT_TRUE(window.hasPending(&player));

    window.refresh(); // still full: the loop must not snap back to the player's old length
    EXPECT_DOUBLE_EQ(window.loopLengthBeats(), 8.0);

    pop(player.patternIn); // one slot frees
    window.settlePatterns();
    EXPECT_EQ(player.seqLengthBarsX100.load(), 200);
    EXPECT_EQ(player.loopStartBarsX100.load(), 0);
    EXPECT_FALSE(window.hasPending(&player));
    pop(player.patternIn);
    pop(player.patternIn); // the other two fillers
    auto handed = pop(player.patternIn);
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->notes.size(), 2u) << "the newer edit, with the written note";
    EXPECT_DOUBLE_EQ(handed->lengthBeats, 8.0);
    EXPECT_EQ(pop(player.patternIn), nullptr);
}

TEST_F(Edit, OnlyTheNewerOfTwoRefusedEditsIsHandedOver)
{
    bind();
    drain(player.patternIn);
    fillRing();
    window.setNotes({ { 0.0, 1.0, 0, 0.8f } });
    window.setNotes({ { 0.0, 1.0, 0, 0.8f }, { 1.0, 1.0, 0, 0.8f } });
    for (int i = 0; i < 3; ++i)
        pop(player.patternIn);
    window.settlePatterns();
    auto handed = pop(player.patternIn);
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed->notes.size(), 2u);
    EXPECT_EQ(pop(player.patternIn), nullptr);
}

TEST_F(Edit, APendingEditSurvivesARebindingAndLandsLater)
{
    PlayerState other;
    bind({ { 0.0, 1.0, 0, 0.8f } });
    drain(player.patternIn);
    fillRing();
    window.setLoop(0.0, 16.0);
    window.bind(&other, 4, theme::colours().players[4], "5", {}, {});
    EXPECT_TRUE(window.hasPending(&player));
    drain(player.patternIn);
    window.settlePatterns(); // the closed window's timer
    EXPECT_EQ(player.seqLengthBarsX100.load(), 400);
    auto landed = pop(player.patternIn);
    ASSERT_NE(landed, nullptr);
    EXPECT_DOUBLE_EQ(landed->lengthBeats, 16.0);

    // What the owner published meanwhile wins over a waiting edit.
    fillRing();
    window.bind(&player, 3, theme::colours().players[3], "4", { { 0.0, 1.0, 0, 0.8f } }, {});
    window.setLoop(0.0, 4.0);
    window.dropPending(&player, true, false);
    drain(player.patternIn);
    window.settlePatterns();
    EXPECT_EQ(pop(player.patternIn), nullptr);
    EXPECT_EQ(player.seqLengthBarsX100.load(), 400);
}

TEST_F(Edit, LoopLengthsAndStartsAreRoundedAndClamped)
{
    bind({ { 0.0, 1.0, 0, 0.8f } });
    window.setLoop(0.0, 0.3);
    EXPECT_EQ(player.seqLengthBarsX100.load(), 25);
    drain(player.patternIn);
    window.setLoop(0.0, 200.0);
    EXPECT_EQ(player.seqLengthBarsX100.load(), 3200);
    drain(player.patternIn);

    window.setLoop(0.0, 8.0);
    drain(player.patternIn);
    const double span = window.timelineSpan(); // 32 beats
    window.setLoop(1000.0, 8.0);
    EXPECT_DOUBLE_EQ(window.loopStart(), std::max(span - 8.0, 24.0));
    EXPECT_EQ(player.loopStartBarsX100.load(), (int) std::llrint(window.loopStart() * 25.0));

    int loops = 0;
    window.onLoopChanged = [&] { ++loops; };
    window.setLoopBars(-1);
    EXPECT_EQ(player.seqLengthBarsX100.load(), -1);
    EXPECT_EQ(player.loopStartBarsX100.load(), 0);
    EXPECT_EQ(loops, 1);
}

TEST_F(Edit, DoublingRepeatsTheLoopAndHalvingCutsTheNoteOverTheNewEnd)
{
    bind({ { 0.0, 1.0, 0, 0.8f } });
    ASSERT_DOUBLE_EQ(window.loopLengthBeats(), 4.0);
    window.scaleLength(2.0);
    EXPECT_DOUBLE_EQ(window.loopLengthBeats(), 8.0);
    ASSERT_EQ(window.editedNotes().size(), 2u);
    EXPECT_DOUBLE_EQ(window.editedNotes()[1].start, 4.0);

    bind({ { 3.5, 1.0, 0, 0.8f }, { 6.0, 1.0, 0, 0.8f } });
    ASSERT_DOUBLE_EQ(window.loopLengthBeats(), 8.0);
    window.scaleLength(0.5);
    EXPECT_DOUBLE_EQ(window.loopLengthBeats(), 4.0);
    EXPECT_DOUBLE_EQ(window.editedNotes()[0].len, 0.5);
    EXPECT_DOUBLE_EQ(window.editedNotes()[1].len, 1.0);
}

TEST_F(Edit, InFillTheLoopCannotChange)
{
    bind({ { 0.0, 1.0, 0, 0.8f } });
    window.setMode(1);
    const int before = player.seqLengthBarsX100.load();
    window.setLoop(0.0, 16.0);
    window.setLoopBars(800);
    window.setLoopBars(-1);
    window.scaleLength(2.0);
    EXPECT_EQ(player.seqLengthBarsX100.load(), before);
    EXPECT_DOUBLE_EQ(window.loopLengthBeats(), 4.0);
    EXPECT_EQ(window.rulerHit(window.xForBeat(2.0)), 0);
    EXPECT_DOUBLE_EQ(window.editLimit(), 4.0);
}

TEST_F(Edit, FillShowsOneBarAndTheStashAndPartComesBackAtZoomOne)
{
    player.seqLengthBarsX100 = 400;
    const std::vector<Note> fill{ { 1.0, 0.25, 4, 0.7f } };
    bind({ { 12.0, 1.0, 0, 0.8f } }, fill);
    ASSERT_DOUBLE_EQ(window.loopLengthBeats(), 16.0);
    window.setZoom(4.0);
    window.setMode(1);
    EXPECT_DOUBLE_EQ(window.loopLengthBeats(), 4.0);
    EXPECT_TRUE(corvel::notes::sameNotes(window.editedNotes(), fill));
    window.setMode(0);
    EXPECT_DOUBLE_EQ(window.loopLengthBeats(), 16.0);
    EXPECT_DOUBLE_EQ(window.zoomLevel(), 1.0);
    EXPECT_EQ(window.editedNotes().size(), 1u);
}

TEST_F(Edit, TheLoopFollowsThePlayerAndPublishesOnlyForAFreeLength)
{
    bind({ { 0.0, 1.0, 0, 0.8f } });
    drain(player.patternIn);
    player.seqLengthBarsX100 = 200; // the strip set a fixed length
    window.syncLength(true);
    EXPECT_DOUBLE_EQ(window.loopLengthBeats(), 8.0);
    EXPECT_EQ(pop(player.patternIn), nullptr);

    window.setNotes({ { 0.0, 1.0, 0, 0.8f }, { 9.0, 1.0, 0, 0.8f } });
    drain(player.patternIn);
    player.seqLengthBarsX100 = 0; // free again: the notes' own length, published
    window.syncLength(true);
    EXPECT_DOUBLE_EQ(window.loopLengthBeats(), 16.0);
    auto published = pop(player.patternIn);
    ASSERT_NE(published, nullptr);
    EXPECT_DOUBLE_EQ(published->lengthBeats, 16.0);
}

/** The layout's rectangles worked out from the steps for one size and view. */
struct Expected
{
    int P;
    juce::Rectangle<int> sample, roll, close, controls, view, rows, part, fill, quant, snap, grid, twice, half, clear;
    juce::Rectangle<int> wave, plus, minus, g, selector;
};

Expected expectedLayout(int w, int h, bool rollView)
{
    auto take = [](int n, int left) { return std::min(n, std::max(0, left)); };
    Expected e{};
    e.P = rollView ? std::clamp(2 * w / 3, 203, 406) : std::clamp(2 * w / 3, 137, 274);
    const int I = std::max(0, e.P - 18), H = std::max(0, h - 16);
    const int T = take(20, H);
    e.sample = { 9, 8, take(60, I), T };
    int left = I - e.sample.getWidth() - 4;
    e.roll = { e.sample.getRight() + 4, 8, take(60, left), T };
    left -= e.roll.getWidth();
    const int cw = take(58, left);
    e.close = { 9 + I - cw, 8, cw, T };
    const int gap = take(8, H - T), top = 8 + T + gap, B = H - T - gap;
    const int R = std::clamp((B - 38) / 7, 18, 26);
    const int ctl = take(256, I);
    e.controls = { 9, top, ctl, B };
    const int g = take(8, I - ctl), x = 9 + ctl + g, C = I - ctl - g, half = (C - 4) / 2;
    int y = top + 10 + 4;
    auto row = [&](int height) {
        const juce::Rectangle<int> r{ x, y, C, height };
        y += height + 4;
        return r;
    };
    e.view = row(R);
    e.rows = row(R);
    auto pair = row(R);
    e.part = pair.withWidth(half);
    e.fill = pair.withX(x + half + 4).withWidth(half);
    e.quant = row(R);
    pair = row(R);
    e.snap = pair.withWidth(half);
    e.grid = pair.withX(x + half + 4).withWidth(half);
    pair = row(R);
    e.twice = pair.withWidth(half);
    e.half = pair.withX(x + half + 4).withWidth(half);
    e.clear = { x, top + B - R, half, R };
    e.wave = { e.P + 6, 8, std::max(0, w - e.P - 12), std::max(0, h - 16) };
    const int c = take(22, e.wave.getWidth() - 6), cx = e.P + 6 + e.wave.getWidth() - 6 - c;
    e.plus = { cx, 12, c, 16 };
    e.minus = { cx, 30, c, 16 };
    e.g = { cx, 48, c, 16 };
    e.selector = { cx, 66, c, 15 };
    return e;
}

TEST_F(Edit, TheLayoutFollowsItsStepsInBothViewsAndSizes)
{
    bind();
    for (const auto size : { juce::Point<int>(1420, 420), juce::Point<int>(700, 300) })
        for (const bool roll : { true, false })
        {
            SCOPED_TRACE(juce::String(size.x) + "x" + juce::String(size.y) + (roll ? " roll" : " sample"));
            window.setView(roll ? EditWindow::rollView : EditWindow::sampleView);
            window.setSize(size.x, size.y);
            window.resized();
            const auto e = expectedLayout(size.x, size.y, roll);
            EXPECT_EQ(window.sidePanelWidth(), e.P);
            EXPECT_EQ(window.samplePill.getBounds(), e.sample);
            EXPECT_EQ(window.rollPill.getBounds(), e.roll);
            EXPECT_EQ(window.closePill.getBounds(), e.close);
            if (roll)
            {
                EXPECT_EQ(window.viewFader.getBounds(), e.view);
                EXPECT_EQ(window.rowsFader.getBounds(), e.rows);
                EXPECT_EQ(window.partPill.getBounds(), e.part);
                EXPECT_EQ(window.fillPill.getBounds(), e.fill);
                EXPECT_EQ(window.quantFader.getBounds(), e.quant);
                EXPECT_EQ(window.snapPill.getBounds(), e.snap);
                EXPECT_EQ(window.gridPill.getBounds(), e.grid);
                EXPECT_EQ(window.doublePill.getBounds(), e.twice);
                EXPECT_EQ(window.halvePill.getBounds(), e.half);
                EXPECT_EQ(window.clearPill.getBounds(), e.clear);
                EXPECT_EQ(window.captionArea().getY(), e.controls.getY());
                EXPECT_FALSE(window.waveformView()->isVisible());
            }
            else
            {
                EXPECT_EQ(window.waveformView()->getBounds(), e.wave);
                EXPECT_EQ(window.zoomInChip.getBounds(), e.plus);
                EXPECT_EQ(window.zoomOutChip.getBounds(), e.minus);
                EXPECT_EQ(window.gridChip.getBounds(), e.g);
                EXPECT_EQ(window.gridSelector.getBounds(), e.selector);
                EXPECT_TRUE(window.captionArea().isEmpty());
            }
            for (juce::Component* c : { (juce::Component*) &window.viewFader, (juce::Component*) &window.clearPill,
                                        (juce::Component*) &window.partPill })
                EXPECT_EQ(c->isVisible(), roll);
            for (juce::Component* c :
                 { (juce::Component*) &window.zoomInChip, (juce::Component*) &window.gridSelector })
                EXPECT_EQ(c->isVisible(), ! roll);
        }
    player.mode = corvel::kSlice;
    window.resized();
    EXPECT_FALSE(window.gridSelector.isVisible());
    EXPECT_TRUE(window.gridChip.isVisible());
}

TEST_F(Edit, TheFadersStartAtTheViewAndRowsAndTheViewReadsInBars)
{
    EXPECT_FLOAT_EQ(window.viewFader.getValue(), 0.5f);
    EXPECT_FLOAT_EQ(window.rowsFader.getValue(), (49.0f - 17.0f) / 43.0f);
    bind();
    EXPECT_EQ(window.viewFader.valueText(0.0f), "1 BAR"); // 4 beats at zoom 1
    window.setZoom(2.0);
    EXPECT_EQ(window.viewFader.valueText(0.0f), "0.5 BARS");
    EXPECT_EQ(EditWindow::barsText(1.25), "1.25 BARS");
    EXPECT_EQ(EditWindow::barsText(2.0), "2 BARS");
}

TEST_F(Edit, TheSampleViewZoomsAboutItsMarkerAndGivesTheWaveformItsGrid)
{
    bind();
    window.setSample(silence(), "pad");
    window.setView(EditWindow::sampleView);
    auto& wave = *window.waveformView();

    player.mode = corvel::kOneShot;
    player.markerS.set(0.5f);
    player.markerL.set(0.6f);
    window.zoomInChip.onClick();
    EXPECT_FLOAT_EQ(wave.getZoom(), 1.6f);
    EXPECT_NEAR(wave.getViewStart(), 0.5f - 0.5f / 1.6f, 1e-6);
    window.zoomOutChip.onClick();
    EXPECT_NEAR(wave.getZoom(), 1.0f, 1e-6);

    player.mode = corvel::kLoop;
    window.zoomInChip.onClick();
    EXPECT_NEAR(wave.getViewStart(), 0.6f - 0.5f / 1.6f, 1e-6) << "around markerL in Loop";

    // The grid in bars shows as the step in frames at the player's tempo.
    auto stepBars = [&] { return wave.gridStepFrames() / (48000.0 * 240.0 / player.effectiveBpm(124.0)); };
    window.gridSelector.setSelected(1);
    window.gridSelector.onChange(1);
    EXPECT_NEAR(stepBars(), 0.125, 1e-6);
    window.gridChip.onClick();
    EXPECT_FALSE(window.gridChip.on);
    EXPECT_FLOAT_EQ(wave.snapFraction(0.3337f), 0.3337f) << "snapping off";
    player.mode = corvel::kSlice;
    player.sliceGridDiv32 = 4;
    window.gridChip.onClick();
    EXPECT_NEAR(stepBars(), 4.0 / 32.0, 1e-6);
}

TEST(EditWindowSettings, TheGridSelectorStartsAtTheGeneralSettingsGrid)
{
    corvel::test::TempAppData appData;
    auto& general = corvel::GeneralSettings::get();
    const int kept = general.gridIndex;
    general.gridIndex = 4;
    EditWindow window;
    EXPECT_EQ(window.gridSelector.getSelected(), 4);
    general.gridIndex = kept;
}
} // namespace
