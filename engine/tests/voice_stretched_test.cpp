// The main voice on the real time-stretcher, fed by the stretch feeder: a launched loop keeps
// its bars, so a click at the loop's start is heard on every bar line after the first, whether
// the loop is stretched or not.

#include "VoiceHarness.h"

#include "corvel/audio/StretchFeeder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvel;
using corvel::test::VoiceHarness;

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
        feeder.addPlayer(h.player);
        h.player.engine = kSignalsmith;
        h.player.sampleBpm = sampleBpm;
        h.player.loopLengthBarsX100 = -1; // the whole sample, which lasts a bar at the sample's tempo
        const double frames = bar * 120.0 / sampleBpm;
        std::vector<float> ll(static_cast<size_t>(frames)), rr(static_cast<size_t>(frames));
        for (size_t i = 0; i < ll.size(); ++i)
            ll[i] = rr[i] = l[size_t(double(i) * 120.0 / sampleBpm) % size_t(bar)];
        h.load(std::make_shared<const SampleData>("click", "/click.wav", std::move(ll), std::move(rr), 48000.0f));
        // The feeder's first stretcher replaces the resampler; the loop start takes a second, primed one.
        feeder.pass();
        h.block();
        feeder.pass();
        h.heard.clear();
        h.play();
        h.loopStart(0.0);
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
            // The loudest frame near the bar line is the click.
            int loudest = line * bar - 2000;
            for (int i = line * bar - 2000; i < line * bar + 2000; ++i)
                if (std::abs(h.heard[size_t(i)]) > std::abs(h.heard[size_t(loudest)]))
                    loudest = i;
            // Within 5 ms; without the latency lead it would come a whole latency (over 6000 frames) late.
            EXPECT_NEAR(loudest, line * bar, 240) << "bar line " << line;
            EXPECT_GT(std::abs(h.heard[size_t(loudest)]), 0.3f);
        }
    }
}
