// The main voice on the real time-stretcher, fed by the stretch feeder: a launched loop keeps
// its bars, so a click at the loop's start is heard on every bar line after the first, whether
// the loop is stretched or not.

#include "VoiceHarness.h"

#include "corvel/audio/StretchFeeder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace corvel;
using corvel::test::VoiceHarness;

namespace
{
/** Loads the sample as a stretched loop and launches it on beat 0: the feeder's first
    stretcher replaces the resampler, the loop start takes a second, primed one. */
void launchStretchedLoop(VoiceHarness& h, StretchFeeder& feeder, float sampleBpm, SamplePtr sample)
{
    feeder.addPlayer(h.player);
    h.player.engine = kSignalsmith;
    h.player.sampleBpm = sampleBpm;
    h.player.loopLengthBarsX100 = -1; // the whole sample, which lasts a bar at the sample's tempo
    h.load(std::move(sample));
    feeder.pass();
    h.block();
    feeder.pass();
    h.heard.clear();
    h.play();
    h.loopStart(0.0);
}

/** The loudest frame within 2000 of `at`: the click near a bar line. */
int loudestNear(const std::vector<float>& heard, int at)
{
    int loudest = at - 2000;
    for (int i = at - 2000; i < at + 2000; ++i)
        if (std::abs(heard[size_t(i)]) > std::abs(heard[size_t(loudest)]))
            loudest = i;
    return loudest;
}
} // namespace

TEST(StretchedVoice, ALaunchedLoopsClickLandsOnEveryBarLine)
{
    // One bar at 120 BPM and 48 kHz with a click on its first frame.
    const int bar = 96000;
    std::vector<float> l(bar), r(bar);
    for (int i = 0; i < 16; ++i)
        l[size_t(i)] = r[size_t(i)] = 1.0f;

    for (const float sampleBpm : { 120.0f, 100.0f })
    {
        SCOPED_TRACE(sampleBpm);
        VoiceHarness h;
        StretchFeeder feeder;
        const double frames = bar * 120.0 / sampleBpm;
        std::vector<float> ll(static_cast<size_t>(frames)), rr(static_cast<size_t>(frames));
        for (size_t i = 0; i < ll.size(); ++i)
            ll[i] = rr[i] = l[size_t(double(i) * 120.0 / sampleBpm) % size_t(bar)];
        launchStretchedLoop(
            h, feeder, sampleBpm,
            std::make_shared<const SampleData>("click", "/click.wav", std::move(ll), std::move(rr), 48000.0f));
        for (int b = 0; b < 4 * bar / VoiceHarness::kBlock; ++b)
        {
            feeder.pass();
            h.block();
        }
        ASSERT_EQ(h.voice.stallCount(), 0);
        ASSERT_GE(h.player.stretchersTaken.load(), 2);
        EXPECT_TRUE(h.voice.synced());

        for (int line = 1; line < 4; ++line)
        {
            const int loudest = loudestNear(h.heard, line * bar);
            // Within 5 ms; without the latency lead it would come a whole latency (over 6000 frames) late.
            EXPECT_NEAR(loudest, line * bar, 240) << "bar line " << line;
            EXPECT_GT(std::abs(h.heard[size_t(loudest)]), 0.3f);
        }
    }
}

TEST(StretchedVoice, APitchThatStartsMovingSwapsTheStretcherInPlayWithoutAJumpOrLosingTheBars)
{
    // A steady 200 Hz tone with a click on each bar line; mid-bar the player's notes start to
    // transpose and the feeder brings a stretcher built for a moving pitch.
    const int bar = 96000;
    std::vector<float> l(bar), r(bar);
    for (int i = 0; i < bar; ++i)
        l[size_t(i)] = r[size_t(i)] = i < 16 ? 1.0f : 0.3f * float(std::sin(2.0 * 3.14159265 * 200.0 * i / 48000.0));
    VoiceHarness h;
    StretchFeeder feeder;
    launchStretchedLoop(h, feeder, 120.0f,
                        std::make_shared<const SampleData>("tone", "/tone.wav", std::move(l), std::move(r), 48000.0f));
    const int swapAt = bar + bar / 2;
    for (int b = 0; b < 4 * bar / VoiceHarness::kBlock; ++b)
    {
        if (b == swapAt / VoiceHarness::kBlock)
            h.player.notesTranspose = true;
        feeder.pass();
        h.block();
    }
    ASSERT_NE(h.voice.stretcher(), nullptr);
    EXPECT_TRUE(h.voice.stretcher()->settings().pitchMoves);
    EXPECT_EQ(h.voice.stallCount(), 0);

    for (int line = 2; line < 4; ++line)
        EXPECT_NEAR(loudestNear(h.heard, line * bar), line * bar, 240) << "bar line " << line;
    // Away from the clicks the tone moves by at most 0.008 a frame; a cut would jump.
    float worstStep = 0.0f;
    for (int i = bar + 4000; i < 4 * bar - 4000; ++i)
        if (std::abs(i % bar - bar / 2) < bar / 2 - 3000)
            worstStep = std::max(worstStep, std::abs(h.heard[size_t(i)] - h.heard[size_t(i - 1)]));
    EXPECT_LT(worstStep, 0.06f);
    // Nor does the tone dip: every 10 ms reaches near its level.
    float quietest = 1.0f;
    for (int from = bar + 4000; from + 480 < 3 * bar; from += 480)
        quietest = std::min(quietest,
                            std::abs(*std::max_element(h.heard.begin() + from, h.heard.begin() + from + 480,
                                                       [](float a, float b) { return std::abs(a) < std::abs(b); })));
    EXPECT_GT(quietest, 0.2f);
}

TEST(StretchedVoice, AWindowChangeInPlayRebuildsTheStretcherAndTheLoopKeepsItsBars)
{
    // WINDOW across its threshold gives a stretcher with another delay: the loop must still land
    // on the next bar line after the change, whichever way the delay moved.
    const int bar = 96000;
    for (const int to : { 16384, 4096 })
    {
        SCOPED_TRACE(to);
        std::vector<float> l(bar), r(bar);
        for (int i = 0; i < 16; ++i)
            l[size_t(i)] = r[size_t(i)] = 1.0f;
        VoiceHarness h;
        StretchFeeder feeder;
        h.player.sigBlock = to == 4096 ? 16384 : 4096;
        launchStretchedLoop(
            h, feeder, 120.0f,
            std::make_shared<const SampleData>("click", "/click.wav", std::move(l), std::move(r), 48000.0f));
        const int latencyBefore = h.voice.stretcher()->totalLatency();
        for (int b = 0; b < 6 * bar / VoiceHarness::kBlock; ++b)
        {
            if (b == (bar + bar / 2) / VoiceHarness::kBlock)
                h.player.sigBlock = to;
            feeder.pass();
            h.block();
        }
        ASSERT_NE(h.voice.stretcher(), nullptr);
        EXPECT_EQ(h.voice.stretcher()->settings().p1, to);
        EXPECT_NE(h.voice.stretcher()->totalLatency(), latencyBefore);
        EXPECT_EQ(h.voice.stallCount(), 0);
        EXPECT_TRUE(h.voice.synced());
        for (int line = 2; line < 6; ++line)
        {
            const int loudest = loudestNear(h.heard, line * bar);
            EXPECT_NEAR(loudest, line * bar, 240) << "bar line " << line;
            EXPECT_GT(std::abs(h.heard[size_t(loudest)]), 0.3f) << "bar line " << line;
        }
    }
}
