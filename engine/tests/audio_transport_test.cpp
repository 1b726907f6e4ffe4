#include "corvel/audio/Transport.h"

#include <gtest/gtest.h>

#include <vector>

using corvel::BeatTick;
using corvel::TempoSegment;
using corvel::Transport;

namespace
{
// One audio block as the callback runs it.
void runBlock(Transport& t, int n)
{
    t.applyPendingTempo();
    t.advance(n);
}

void playAt(Transport& t, double bpm)
{
    t.setTempo(bpm);
    t.setPlaying(true);
    runBlock(t, 0);
}
} // namespace

TEST(Transport, ConversionsAtFractionalAndWholeSamplesPerBeat)
{
    struct Case
    {
        double bpm;
        int64_t sample;
        double beat;
        int64_t bar, nextBar;
    };
    // clang-format off
    for (const auto c : {
             Case{ 124, 0, 0.0, 0, 0 },
             Case{ 124, 96000, 96000 / (48000 * 60 / 124.0), 1, 2 },
             Case{ 124, 92903, 92903 / (48000 * 60 / 124.0), 0, 1 }, // a fraction short of bar 1
             Case{ 124, 92904, 92904 / (48000 * 60 / 124.0), 1, 2 },
             Case{ 120, 96000, 4.0, 1, 1 },                          // on a bar line: that bar
             Case{ 120, 96001, 4.0 + 1 / 24000.0, 1, 2 },            // one sample later: the next
         })
    // clang-format on
    {
        SCOPED_TRACE(::testing::Message() << c.bpm << " BPM, sample " << c.sample);
        Transport t;
        if (c.bpm != 124)
            playAt(t, c.bpm);
        EXPECT_DOUBLE_EQ(t.beatAt(c.sample), c.beat);
        EXPECT_EQ(t.barAt(c.sample), c.bar);
        EXPECT_EQ(t.nextBarAt(c.sample), c.nextBar);
    }

    Transport t;
    EXPECT_EQ(t.tempo(), 124.0);
    EXPECT_NEAR(t.samplesPerBeat(), 23225.806451, 1e-6);
    EXPECT_NEAR(t.samplesPerBar(), 92903.225806, 1e-6);
    EXPECT_EQ(t.sampleAtBeat(1.0), 23226); // nearest sample
    EXPECT_EQ(t.sampleAtBar(1), 92903);
    EXPECT_EQ(t.sampleAtBar(3), 278710);
}

TEST(Transport, TempoRequestsTakeEffectAtBlockBoundaries)
{
    enum Kind
    {
        Tempo,
        Block,
        BlockStart,
        BlockEnd,
        Play,
        Stop,
        Prepare,
        Sync
    };
    struct Step
    {
        Kind kind;
        double arg = 0;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        double tempo;
        int32_t segments;
        TempoSegment newest;
    };
    const std::vector<Case> cases = {
        { "clamps low", { { Tempo, 20 }, { Block, 256 } }, 40, 1, { 0, 0, 40 } },
        { "clamps high", { { Tempo, 500 }, { Block, 256 } }, 300, 1, { 0, 0, 300 } },
        { "waits for the block", { { Tempo, 90 } }, 124, 1, { 0, 0, 124 } },
        { "two requests in one block: the later wins",
          { { Play }, { Block, 480 }, { Tempo, 120 }, { Tempo, 130 }, { Block, 480 } },
          130,
          2,
          { 480, 480 / (48000 * 60 / 124.0), 130 } },
        { "two changes at one position make one segment",
          { { Play }, { Block, 24000 }, { Tempo, 120 }, { Block, 0 }, { Tempo, 60 }, { Block, 0 } },
          60,
          2,
          { 24000, 24000 / (48000 * 60 / 124.0), 60 } },
        { "the same tempo adds nothing",
          { { Play }, { Block, 512 }, { Tempo, 124 }, { Block, 512 } },
          124,
          1,
          { 0, 0, 124 } },
        { "changes while stopped append at the frozen position",
          { { Play }, { Block, 24000 }, { Stop }, { Tempo, 100 }, { Block, 512 } },
          100,
          2,
          { 24000, 24000 / (48000 * 60 / 124.0), 100 } },
        { "starting play folds the map at the current tempo",
          { { Play }, { Block, 512 }, { Tempo, 100 }, { Block, 512 }, { Stop }, { Play }, { Block, 0 } },
          100,
          1,
          { 0, 0, 100 } },
        { "play pressed in a block that began stopped starts the next block at the asked tempo",
          { { BlockStart }, { Tempo, 240 }, { Play }, { BlockEnd, 256 }, { Block, 0 } },
          240,
          1,
          { 0, 0, 240 } },
        { "a device restart keeps the newest tempo",
          { { Play }, { Block, 512 }, { Tempo, 100 }, { Block, 512 }, { Prepare, 44100 } },
          100,
          1,
          { 0, 0, 100 } },
        { "driven from outside ignores tempo, play and advance",
          { { Sync, Transport::kSyncDriven }, { Tempo, 90 }, { Play }, { Block, 512 } },
          124,
          1,
          { 0, 0, 124 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transport t;
        for (const auto& s : c.steps)
        {
            switch (s.kind)
            {
            case Tempo:
                t.setTempo(s.arg);
                break;
            case Block:
                runBlock(t, int(s.arg));
                break;
            case BlockStart:
                t.applyPendingTempo();
                break;
            case BlockEnd:
                t.advance(int(s.arg));
                break;
            case Play:
                t.setPlaying(true);
                break;
            case Stop:
                t.setPlaying(false);
                break;
            case Prepare:
                t.prepare(s.arg);
                break;
            case Sync:
                t.syncMode = int32_t(s.arg);
                break;
            }
        }
        EXPECT_EQ(t.tempo(), c.tempo);
        ASSERT_EQ(t.segmentCount(), c.segments);
        const TempoSegment newest = t.segment(c.segments - 1);
        EXPECT_EQ(newest.startSample, c.newest.startSample);
        EXPECT_DOUBLE_EQ(newest.startBeat, c.newest.startBeat);
        EXPECT_EQ(newest.bpm, c.newest.bpm);
    }
}

TEST(Transport, TempoSegmentsKeepBeatsContinuous)
{
    Transport t;
    playAt(t, 120);
    runBlock(t, 48000); // two beats at 120
    t.setTempo(60);
    runBlock(t, 48000); // one beat at 60
    EXPECT_DOUBLE_EQ(t.beatAt(48000), 2.0);
    EXPECT_DOUBLE_EQ(t.beatAt(96000), 3.0);
    EXPECT_EQ(t.sampleAtBeat(3.0), 96000);
    EXPECT_EQ(t.sampleAtBeat(1.0), 24000) << "beats before the change keep the old tempo";
    EXPECT_EQ(t.nextBarAt(96001), 1);
    EXPECT_EQ(t.sampleAtBar(1), 48000 + 2 * 48000);
}

TEST(Transport, FullMapRestartsAtTheCurrentPosition)
{
    Transport t;
    t.setPlaying(true);
    for (int change = 1; change < Transport::kMaxSegments; ++change)
    {
        runBlock(t, 100);
        t.setTempo(change % 2 ? 100 : 200);
    }
    runBlock(t, 100);
    ASSERT_EQ(t.segmentCount(), Transport::kMaxSegments);

    const int64_t here = t.position;
    const double beatHere = t.beatAt(here);
    t.setTempo(150);
    runBlock(t, 0);
    ASSERT_EQ(t.segmentCount(), 1);
    EXPECT_EQ(t.segment(0).startSample, here);
    EXPECT_DOUBLE_EQ(t.beatAt(here), beatHere);
    EXPECT_DOUBLE_EQ(t.beatAt(here - 19200), beatHere - 1.0) << "earlier positions extrapolate at the new tempo";
}

TEST(Transport, PlayRestartsFromZeroAndStopFreezes)
{
    Transport t;
    t.setPlaying(true);
    runBlock(t, 1000);
    runBlock(t, 1000);
    EXPECT_EQ(t.position.load(), 2000);
    t.setPlaying(false);
    runBlock(t, 1000);
    EXPECT_EQ(t.position.load(), 2000);
    t.setPlaying(true);
    EXPECT_EQ(t.position.load(), 0);
    EXPECT_EQ(t.startCount.load(), 2);
    t.setPlaying(true);
    EXPECT_EQ(t.startCount.load(), 2) << "only a start from stopped counts";

    // A block that began stopped ends after play was pressed: the first played block is at 0.
    t.setPlaying(false);
    t.applyPendingTempo();
    t.setPlaying(true);
    t.advance(1000);
    t.applyPendingTempo();
    EXPECT_EQ(t.position.load(), 0);
}

TEST(Transport, BeatsInBlockFindsEachBeatOnce)
{
    struct Case
    {
        double bpm;
        int64_t start;
        int32_t length, capacity;
        std::vector<BeatTick> ticks;
    };
    const std::vector<Case> cases = {
        { 120, 192000, 512, 8, { { 0, 8, 2, true } } },
        { 120, 192000, 512, 0, {} },
        { 120, 192000, 0, 8, {} },
        { 120, 192000 - 512, 512, 8, {} },                      // ends just before the beat
        { 120, 192000 - 512, 513, 8, { { 512, 8, 2, true } } }, // last sample is the beat
        { 120, 192001, 512, 8, {} },                            // starts just after it
        { 124, 23000, 512, 8, { { 226, 1, 0, false } } },       // beat 1 rounds up to 23226
        { 124, 23226, 512, 8, { { 0, 1, 0, false } } },         // so a block there starts a hair past beat 1
        { 120, 0, 100000, 3, { { 0, 0, 0, true }, { 24000, 1, 0, false }, { 48000, 2, 0, false } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.bpm << " BPM, block at " << c.start << " of " << c.length);
        Transport t;
        playAt(t, c.bpm);
        BeatTick out[8];
        const int32_t n = t.beatsInBlock(c.start, c.length, out, c.capacity);
        ASSERT_EQ(size_t(n), c.ticks.size());
        for (size_t i = 0; i < c.ticks.size(); ++i)
        {
            EXPECT_EQ(out[i].offset, c.ticks[i].offset);
            EXPECT_EQ(out[i].beat, c.ticks[i].beat);
            EXPECT_EQ(out[i].bar, c.ticks[i].bar);
            EXPECT_EQ(out[i].downbeat, c.ticks[i].downbeat);
        }
    }

    Transport t;
    EXPECT_EQ(t.beatsInBlock(0, 512, nullptr, 8), 0);

    // At a fractional beat length, consecutive blocks must hand out every beat exactly once.
    for (const int block : { 1, 63, 256, 1024 })
    {
        int64_t expected = 0, start = 0;
        for (; start < 40 * 23226; start += block)
        {
            BeatTick out[4];
            const int32_t n = t.beatsInBlock(start, block, out, 4);
            for (int32_t i = 0; i < n; ++i)
                ASSERT_EQ(out[i].beat, expected++) << "block " << block << " at " << start;
        }
        EXPECT_GE(t.sampleAtBeat(double(expected)), start) << "no beat left out at the end";
        EXPECT_GE(expected, 40) << "block " << block;
    }
}
