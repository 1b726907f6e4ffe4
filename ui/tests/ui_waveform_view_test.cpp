#include "support/WidgetTesting.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/ui/strip/WaveformView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using corvel::PlayerState;
using corvel::SampleData;
using corvel::test::mouseAt;
using corvel::ui::WaveformView;
using P = juce::Point<float>;
const auto kLeft = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);

std::shared_ptr<const SampleData> sine(float seconds = 2.0f, float rate = 48000.0f)
{
    const auto n = static_cast<size_t>(seconds * rate);
    std::vector<float> left(n), right(n);
    for (size_t i = 0; i < n; ++i)
        left[i] = right[i] = 0.8f * std::sin(2.0f * juce::MathConstants<float>::pi * 220.0f * i / rate);
    return std::make_shared<const SampleData>("sine", "/tmp/sine.wav", std::move(left), std::move(right), rate);
}

// 480 px over 96000 frames: 200 frames a pixel at zoom 1. Snapping off unless a test wants it.
class Waveform : public ::testing::Test
{
protected:
    Waveform()
    {
        view.setSize(480, 80);
        view.setGrid(false, 0.25f);
        view.setSample(sample);
        player.mode = corvel::kOneShot;
    }

    void range(float start, float end)
    {
        player.markerS.set(start);
        player.markerL.set(start);
        player.markerE.set(end);
    }

    void press(P at, int clicks = 1) { view.mouseDown(mouseAt(view, at, at, kLeft, clicks)); }
    void drag(P from, P to) { view.mouseDrag(mouseAt(view, to, from, kLeft, 1, true)); }
    void release(P from, P to) { view.mouseUp(mouseAt(view, to, from, {}, 1, from != to)); }
    void gesture(P from, P to)
    {
        press(from);
        drag(from, to);
        release(from, to);
    }

    PlayerState player;
    std::shared_ptr<const SampleData> sample = sine();
    WaveformView view{ &player, juce::Colour(0xff8b7cff) };
};

TEST_F(Waveform, ZonesSplitARangeInThirdsOrTakeTheNearerEdge)
{
    const struct
    {
        float start, end;
        int x, zone;
    } cases[] = {
        { 0.25f, 0.75f, 100, 0 }, { 0.25f, 0.75f, 199, 0 }, { 0.25f, 0.75f, 200, 1 }, { 0.25f, 0.75f, 279, 1 },
        { 0.25f, 0.75f, 280, 2 }, { 0.25f, 0.75f, 470, 2 }, { 0.5f, 0.52f, 245, 2 },  { 0.5f, 0.52f, 244, 0 },
        { 0.5f, 0.52f, 0, 0 },    { 0.5f, 0.52f, 479, 2 },
    };
    for (const auto& c : cases)
    {
        range(c.start, c.end);
        EXPECT_EQ(view.zoneAt(c.x), c.zone) << c.start << ".." << c.end << " at " << c.x;
    }
}

TEST_F(Waveform, EdgesKeepTheirDistanceAndTheLinkMovesBothStarts)
{
    range(0.2f, 0.5f);
    gesture({ 100, 40 }, { 400, 40 }); // the start edge dragged past the end
    EXPECT_NEAR(player.markerS.target(), 0.499f, 1.0e-6f);
    EXPECT_FLOAT_EQ(player.markerE.target(), 0.5f);
    EXPECT_NEAR(player.markerL.target(), 0.499f, 1.0e-6f); // linked

    range(0.2f, 0.5f);
    gesture({ 239, 40 }, { 10, 40 }); // the end edge dragged before the start
    EXPECT_NEAR(player.markerE.target(), 0.201f, 1.0e-6f);

    player.linkSL = false;
    player.mode = corvel::kLoop;
    range(0.2f, 0.5f);
    player.markerS.set(0.1f);
    view.setStartMarker(0.3f);
    EXPECT_FLOAT_EQ(player.markerL.target(), 0.3f);
    EXPECT_FLOAT_EQ(player.markerS.target(), 0.1f);
    int changes = 0;
    view.onChange = [&] { ++changes; };
    gesture({ 144, 40 }, { 48, 40 });
    EXPECT_FLOAT_EQ(player.markerL.target(), 0.1f);
    EXPECT_GE(changes, 2); // the press jumps the edge, the drag moves it
}

TEST_F(Waveform, GrabbingAnEdgeOfALoopWithALengthFreesItAtItsOldEnd)
{
    player.mode = corvel::kLoop;
    player.sampleBpm.set(120.0f); // a bar is 96000 frames: half a bar is the first half
    player.loopLengthBarsX100 = 50;
    range(0.0f, 0.9f);
    press({ 2, 40 });
    EXPECT_EQ(player.loopLengthBarsX100.load(), 0);
    EXPECT_NEAR(player.markerE.target(), 0.5f, 1.0e-4f);

    player.loopLengthBarsX100 = 50;
    range(0.0f, 0.9f);
    view.releaseLoopLength();
    EXPECT_NEAR(player.markerE.target(), 0.5f, 1.0e-4f);
    player.loopLengthBarsX100 = -1; // a free loop plays to the sample's end: the end marker goes there
    view.releaseLoopLength();
    EXPECT_EQ(player.loopLengthBarsX100.load(), 0);
    EXPECT_FLOAT_EQ(player.markerE.target(), 1.0f);
    player.mode = corvel::kOneShot; // outside Loop mode nothing changes
    player.loopLengthBarsX100 = 50;
    view.releaseLoopLength();
    EXPECT_EQ(player.loopLengthBarsX100.load(), 50);
}

TEST_F(Waveform, TheMiddleMovesTheRangeUnlessItIsWholeOrFree)
{
    range(0.2f, 0.4f); // 96..192 px: the middle third is 128..160
    gesture({ 140, 40 }, { 188, 40 });
    EXPECT_NEAR(player.markerS.target(), 0.3f, 1.0e-4f);
    EXPECT_NEAR(player.markerE.target(), 0.5f, 1.0e-4f);
    gesture({ 200, 40 }, { -400, 40 }); // against the left end
    EXPECT_NEAR(player.markerS.target(), 0.0f, 1.0e-6f);
    EXPECT_NEAR(player.markerE.target(), 0.2f, 1.0e-4f);

    const struct
    {
        int mode, loopLength;
        float start, end;
        bool movable;
    } cases[] = {
        { corvel::kOneShot, 0, 0.0f, 1.0f, false },  { corvel::kOneShot, 0, 0.0005f, 1.0f, false },
        { corvel::kOneShot, 0, 0.002f, 1.0f, true }, { corvel::kLoop, -1, 0.2f, 0.4f, false },
        { corvel::kLoop, 0, 0.2f, 0.4f, true },
    };
    for (const auto& c : cases)
    {
        player.mode = c.mode;
        player.loopLengthBarsX100 = c.loopLength;
        range(c.start, c.end);
        EXPECT_EQ(view.canMoveRange(), c.movable) << c.mode << " " << c.start << ".." << c.end;
        const auto [x0, x1] = view.rangePixels();
        const P middle(static_cast<float>((x0 + x1) / 2), 40);
        view.mouseMove(mouseAt(view, middle, middle));
        EXPECT_EQ(view.highlightedZone(), c.movable ? 1 : -1);
        const bool hand = view.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::DraggingHandCursor);
        EXPECT_EQ(hand, c.movable);
        const float before = player.markerE.target();
        gesture(middle, middle + P(40, 0));
        if (! c.movable)
        {
            EXPECT_EQ(player.markerE.target(), before);
        }
    }
}

TEST_F(Waveform, TheTopBandGrabsSlicesOnly)
{
    range(0.2f, 0.8f);
    press({ 100, 5 });
    drag({ 100, 5 }, { 300, 5 });
    EXPECT_FLOAT_EQ(player.markerS.target(), 0.2f);

    player.mode = corvel::kSlice;
    view.setSlices({ 0.25f, 0.5f }, true); // markers at x 120 and 240
    std::vector<std::pair<int, float>> moves;
    view.onSliceMove = [&](int i, float at) { moves.emplace_back(i, at); };
    press({ 138, 5 }); // 18 px off in the band: within 20
    drag({ 138, 5 }, { 144, 30 });
    release({ 138, 5 }, { 144, 30 });
    press({ 130, 40 }); // 10 px off below the band: not within 9, so the start edge's zone
    release({ 130, 40 }, { 130, 40 });
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].first, 0);
    EXPECT_NEAR(moves[0].second, 0.3f, 1.0e-6f);
    EXPECT_FLOAT_EQ(player.markerS.target(), 0.2f); // editable slices: a press does not jump the edge

    std::vector<std::pair<float, int>> doubles;
    view.onSliceDoubleClick = [&](float at, int i) { doubles.emplace_back(at, i); };
    view.mouseDoubleClick(mouseAt(view, { 243, 40 }, { 243, 40 }, {}, 2));
    view.mouseDoubleClick(mouseAt(view, { 360, 40 }, { 360, 40 }, {}, 2));
    ASSERT_EQ(doubles.size(), 2u);
    EXPECT_NEAR(doubles[0].first, 243.0f / 480.0f, 1.0e-6f);
    EXPECT_EQ(doubles[0].second, 1);
    EXPECT_NEAR(doubles[1].first, 0.75f, 1.0e-6f);
    EXPECT_EQ(doubles[1].second, -1);

    // With snapping, a double-click next to a slice passes the raw position, elsewhere the grid's.
    view.setGrid(true, 0.25f);
    player.sampleBpm.set(120.0f);
    player.bpmManual = true;
    view.setSlices({ 0.25f }, true); // a beat at 120 BPM is 24000 frames: 0.25 is on the grid
    doubles.clear();
    view.mouseDoubleClick(mouseAt(view, { 120.1f, 40 }, { 120.1f, 40 }, {}, 2));
    view.mouseDoubleClick(mouseAt(view, { 130, 40 }, { 130, 40 }, {}, 2));
    ASSERT_EQ(doubles.size(), 2u);
    EXPECT_NEAR(doubles[0].first, 120.1f / 480.0f, 1.0e-6f);
    EXPECT_NEAR(doubles[1].first, 130.0f / 480.0f, 1.0e-6f);
    view.mouseDoubleClick(mouseAt(view, { 300, 40 }, { 300, 40 }, {}, 2));
    EXPECT_NEAR(doubles[2].first, 0.75f, 1.0e-6f); // 2.5 beats rounds away from zero to 3
}

TEST_F(Waveform, WithoutASampleEveryGestureIsIgnored)
{
    view.setSample(nullptr);
    range(0.2f, 0.8f);
    int calls = 0;
    view.onChange = [&] { ++calls; };
    view.onSliceMove = [&](int, float) { ++calls; };
    view.onSliceDoubleClick = [&](float, int) { ++calls; };
    view.setSlices({ 0.5f }, true);
    gesture({ 100, 40 }, { 300, 40 });
    gesture({ 240, 5 }, { 300, 5 });
    view.mouseDoubleClick(mouseAt(view, { 240, 40 }, { 240, 40 }, {}, 2));
    EXPECT_EQ(calls, 0);
    EXPECT_FLOAT_EQ(player.markerS.target(), 0.2f);
    EXPECT_FLOAT_EQ(player.markerE.target(), 0.8f);
}

TEST_F(Waveform, ViewClampsZoomAndStart)
{
    const struct
    {
        float zoom, start, gotZoom, gotStart;
    } cases[] = {
        { 0.5f, 0.7f, 1.0f, 0.0f },   { 1000.0f, 0.9999f, 512.0f, 1.0f - 1.0f / 512.0f },
        { 4.0f, -1.0f, 4.0f, 0.0f },  { 4.0f, 0.9f, 4.0f, 0.75f },
        { 2.0f, 0.25f, 2.0f, 0.25f },
    };
    for (const auto& c : cases)
    {
        view.setView(c.zoom, c.start);
        EXPECT_FLOAT_EQ(view.getZoom(), c.gotZoom) << c.zoom << " " << c.start;
        EXPECT_FLOAT_EQ(view.getViewStart(), c.gotStart) << c.zoom << " " << c.start;
    }

    range(0.5f, 0.8f);
    view.setView(1.0f, 0.0f);
    view.zoomIn();
    EXPECT_FLOAT_EQ(view.getZoom(), 1.6f);
    EXPECT_NEAR(view.getViewStart(), 0.5f - 0.5f / 1.6f, 1.0e-6f); // the start marker in the middle

    // The wheel scrolls sideways only when zoomed in.
    juce::MouseWheelDetails wheel{};
    wheel.deltaX = 0.1f;
    view.mouseWheelMove(mouseAt(view, { 10, 10 }, { 10, 10 }), wheel);
    EXPECT_NEAR(view.getViewStart(), 0.5f - 0.5f / 1.6f - 0.1f / 1.6f, 1.0e-6f);
    wheel.deltaY = 0.5f; // mostly vertical: the parent's
    const float before = view.getViewStart();
    view.mouseWheelMove(mouseAt(view, { 10, 10 }, { 10, 10 }), wheel);
    EXPECT_EQ(view.getViewStart(), before);
}

TEST_F(Waveform, GridStepsFollowThePlayersTempo)
{
    view.setMasterBpm(124.0);
    player.mode = corvel::kOneShot; // a one-shot without a manual tempo follows the master
    EXPECT_NEAR(view.gridStepFrames(), 23225.8, 0.05);
    EXPECT_EQ(view.stepsPerBar(), 4);
    player.mode = corvel::kLoop;
    player.sampleBpm.set(120.0f);
    EXPECT_NEAR(view.gridStepFrames(), 24000.0, 1.0e-6);
    view.setGrid(true, 1.0f / 16.0f);
    EXPECT_EQ(view.stepsPerBar(), 16);
    view.setGrid(true, 0.0f);
    EXPECT_NEAR(view.gridStepFrames(), 24000.0, 1.0e-6);
    EXPECT_NEAR(view.snapFraction(0.13f), 0.25f, 1.0e-6f); // 0.52 of a beat: the next beat
    EXPECT_NEAR(view.snapFraction(0.12f), 0.0f, 1.0e-6f);  // 0.48 of a beat: the one before
    view.setGrid(false, 0.25f);
    EXPECT_FLOAT_EQ(view.snapFraction(0.13f), 0.13f);
}

TEST_F(Waveform, ThePathIsRebuiltOnlyForANewSampleViewOrSize)
{
    range(0.2f, 0.8f);
    corvel::test::paintOnWindow(view);
    const int first = view.pathBuilds();
    EXPECT_GE(first, 1);
    player.markerS.set(0.3f);
    view.setMasterBpm(90.0);
    view.setGrid(true, 0.5f);
    view.setSample(sample); // the same sample
    view.setView(1.0f, 0.0f);
    corvel::test::paintOnWindow(view);
    EXPECT_EQ(view.pathBuilds(), first);

    const std::function<void()> changes[] = {
        [&] { view.setSample(sine(1.0f)); },
        [&] { view.setView(2.0f, 0.1f); },
        [&] { view.setSize(300, 80); },
    };
    for (const auto& change : changes)
    {
        const int before = view.pathBuilds();
        change();
        corvel::test::paintOnWindow(view);
        corvel::test::paintOnWindow(view);
        EXPECT_EQ(view.pathBuilds(), before + 1);
    }
}

TEST_F(Waveform, ThePlayheadRepaintsOnlyTheColumnsItsLineLeftAndReached)
{
    player.sounding = true;
    corvel::test::RepaintCounter repaints(view);
    view.setPlayhead(24000); // x 120: the line appears
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_EQ(repaints.lastArea(), juce::Rectangle<int>(119, 0, 3, 80));
    view.setPlayhead(26000); // x 130: the column it left, then the one it reached
    EXPECT_EQ(repaints.count(), 3);
    EXPECT_EQ(repaints.lastArea(), juce::Rectangle<int>(129, 0, 3, 80));
    view.setPlayhead(26000);
    view.setPlayhead(26100); // 200 frames a pixel: the line stays where it is
    EXPECT_EQ(repaints.count(), 3);
    view.setPlayhead(2000); // a loop that wraps round: still two columns, not the whole view
    EXPECT_EQ(repaints.count(), 5);
    EXPECT_EQ(repaints.lastArea(), juce::Rectangle<int>(view.xOfFraction(2000.0f / 96000.0f) - 1, 0, 3, 80));

    // A player that falls silent hides the line once; silence after that costs nothing.
    player.sounding = false;
    view.setPlayhead(2000);
    EXPECT_EQ(repaints.count(), 6);
    for (int frame = 2000; frame < 30000; frame += 500)
        view.setPlayhead(frame);
    EXPECT_EQ(repaints.count(), 6);
}
} // namespace
