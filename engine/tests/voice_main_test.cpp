// The main voice rendered offline: end fades, retrigger crossfades, loop starts and re-sync,
// sample hand-over, slices, the gate and all-notes-off.

#include "VoiceHarness.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace corvel;
using corvel::test::DelayStretcher;
using corvel::test::VoiceHarness;

namespace
{
int lastNonZero(const std::vector<float>& v)
{
    for (int i = int(v.size()) - 1; i >= 0; --i)
        if (v[size_t(i)] != 0.0f)
            return i;
    return -1;
}

/** A time-stretcher stand-in that hands out audio only in whole blocks of 1024 frames and
    reports no latency, so an estimate of what to push falls short of a block. */
class BlockStretcher final : public IStretcher
{
public:
    static constexpr int32_t kBlockFrames = 1024;

    StretchSettings settings() const override { return DelayStretcher::timeStretchSettings(); }
    int32_t sampleRate() const override { return 48000; }
    void reset() override { held = 0; }
    void prime(float*, float*, int32_t) override {}
    void setParams(const StretchParams&) override {}
    int32_t inputWanted() const override { return std::min<int32_t>(4096, kCapacity - held); }
    int32_t outputAvailable() const override { return held / kBlockFrames * kBlockFrames; }
    int32_t inputLatency() const override { return 0; }
    int32_t outputLatency() const override { return 0; }
    int32_t inputToOutput(int32_t frames) const override { return std::max(0, frames); }
    int32_t outputToInput(int32_t frames) const override { return std::max(0, frames); }
    double ratio() const override { return 1.0; }
    int32_t framesBuffered() const override { return held; }
    int32_t push(const float*, const float*, int32_t frames) override
    {
        const int32_t n = std::clamp(frames, 0, kCapacity - held);
        held += n;
        return n;
    }
    int32_t pull(float* left, float* right, int32_t frames) override
    {
        const int32_t n = std::clamp(frames, 0, outputAvailable());
        std::fill(left, left + n, 1.0f);
        std::fill(right, right + n, 1.0f);
        held -= n;
        return n;
    }

private:
    static constexpr int32_t kCapacity = 16384;
    int32_t held = 0;
};

/** A harness whose player wants a time-stretcher and gets a DelayStretcher of `latency`. */
void useDelayStretcher(VoiceHarness& h, int latency, int* resets = nullptr)
{
    h.player.engine = kSignalsmith;
    h.player.stretcherIn.push(std::make_unique<DelayStretcher>(latency, resets));
}
} // namespace

TEST(MainVoice, OneShotEndFadeFinishesOnTheStretchersLastFrame)
{
    struct Case
    {
        const char* name;
        int latency; // -1: the plain resampler
    };
    for (const Case c : { Case{ "resampler", -1 }, Case{ "latency 1000", 1000 } })
    {
        SCOPED_TRACE(c.name);
        VoiceHarness h;
        h.player.mode = kOneShot;
        if (c.latency >= 0)
            useDelayStretcher(h, c.latency);
        const int frames = 3000;
        h.load(corvel::test::constantSample(frames, 1.0f));
        h.heard.clear();
        h.noteOn(0.0f);
        ASSERT_TRUE(h.renderUntilQuiet(40));

        // Every pushed frame comes back (silence pushes out what the stretcher holds); the delay
        // line's sound starts after its latency.
        const int expectedLast = std::max(c.latency, 0) + frames - 1;
        const int last = lastNonZero(h.heard);
        ASSERT_EQ(last, expectedLast);
        const float len = std::round(1.0f / h.heard[size_t(last)]);
        ASSERT_GE(len, 1.0f);
        ASSERT_LE(len, float(MainVoice::kReleaseFrames));
        for (int k = 0; k < int(len); ++k)
            EXPECT_NEAR(h.heard[size_t(last - k)], float(k + 1) / len, 1e-5f) << "frame " << last - k;
        EXPECT_FLOAT_EQ(h.heard[size_t(last) - size_t(len)], 1.0f);
        EXPECT_FALSE(h.player.sounding.load());
    }
}

TEST(MainVoice, RetriggerCrossfadesTheOldTailOutWhileTheNewSoundFadesIn)
{
    VoiceHarness h;
    h.player.mode = kOneShot;
    h.load(corvel::test::constantSample(48000, 1.0f));
    h.noteOn(0.0f, 0, 1.0f);
    h.block();
    h.block();
    const int at = 100;
    h.noteOn(0.0f, at, 0.5f);
    h.block();

    for (int i = 0; i < at; ++i)
        ASSERT_FLOAT_EQ(h.left[size_t(i)], 1.0f);
    for (int k = 0; k < VoiceHarness::kBlock - at; ++k)
    {
        const float fadeIn = k < MainVoice::kAttackFrames ? float(k) / MainVoice::kAttackFrames : 1.0f;
        const float tail = k < MainVoice::kTailFrames ? 1.0f - float(k) / MainVoice::kTailFrames : 0.0f;
        ASSERT_NEAR(h.left[size_t(at + k)], 0.5f * fadeIn + tail, 1e-5f) << "frame " << k;
    }
}

TEST(MainVoice, LoopStartedAtBeatSixOfAFourBeatLoopReadsFromItsMiddle)
{
    // 96000 frames at 120 BPM and 48 kHz: one bar of four beats.
    for (const int latency : { -1, 1000 })
    {
        SCOPED_TRACE(latency);
        VoiceHarness h;
        h.player.sampleBpm = 120.0f;
        h.player.loopLengthBarsX100 = 100;
        if (latency >= 0)
            useDelayStretcher(h, latency);
        const int frames = 96000;
        h.load(corvel::test::rampSample(frames));
        h.play(6 * 24000);
        h.heard.clear();
        h.loopStart(0.0);
        for (int b = 0; b < 4; ++b)
            h.block();

        // The input ran ahead by the latency, so what is heard after it is the middle of the loop.
        const int from = std::max(latency, 0) + MainVoice::kAttackFrames;
        for (int k = from; k < from + 500; ++k)
            ASSERT_NEAR(h.heard[size_t(k)], float(frames / 2 + k) / frames, 1e-5f) << "frame " << k;
        EXPECT_TRUE(h.voice.synced());
    }
}

TEST(MainVoice, LoopResyncActsOnlyBeyondItsTolerances)
{
    enum Action
    {
        kNothing,
        kShift,
        kRestart,   // no fresh stretcher waits: the present one is reset
        kTakeFresh, // a primed one waits and replaces it
    };
    struct Case
    {
        int latency; // -1: the resampler, tolerance 16 frames
        int drift;
        Action action;
    };
    // With a latency of 2000 the tolerance is 2000 / 4 + 240 = 740 and shifts go up to 4000.
    const Case cases[] = {
        { -1, 12, kNothing },    { -1, 40, kShift },       { -1, -40, kShift },
        { 2000, 700, kNothing }, { 2000, -700, kNothing }, { 2000, 1500, kShift },
        { 2000, -1500, kShift }, { 2000, 6000, kRestart }, { 2000, -6000, kTakeFresh },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "latency " << c.latency << " drift " << c.drift);
        int resets[2] = { 0, 0 };
        VoiceHarness steady, drifted;
        VoiceHarness* both[2] = { &steady, &drifted };
        for (int i = 0; i < 2; ++i)
        {
            VoiceHarness& h = *both[i];
            h.player.sampleBpm = 120.0f;
            h.player.loopLengthBarsX100 = 100;
            if (c.latency >= 0)
                useDelayStretcher(h, c.latency, &resets[i]);
            h.load(corvel::test::rampSample(96000));
            h.play();
            h.loopStart(0.0);
            for (int b = 0; b < 12; ++b)
                h.block();
        }
        const int resetsBefore = resets[1];
        const int takenBefore = drifted.player.stretchersTaken.load();
        if (c.action == kTakeFresh)
            drifted.player.stretcherIn.push(std::make_unique<DelayStretcher>(c.latency));
        drifted.transport.setPosition(drifted.transport.position.load() + c.drift);
        steady.block();
        drifted.block();

        const int moved
            = ((drifted.voice.inputPosition() - steady.voice.inputPosition()) % 96000 + 96000 + 48000) % 96000 - 48000;
        switch (c.action)
        {
        case kNothing:
            EXPECT_EQ(moved, 0);
            EXPECT_EQ(resets[1], resetsBefore);
            break;
        case kShift:
            EXPECT_NEAR(moved, c.drift, 1);
            EXPECT_EQ(resets[1], resetsBefore);
            break;
        case kRestart:
            EXPECT_EQ(resets[1], resetsBefore + 1);
            break;
        case kTakeFresh:
            EXPECT_EQ(resets[1], resetsBefore);
            EXPECT_EQ(drifted.player.stretchersTaken.load(), takenBefore + 1);
            break;
        }
    }
}

TEST(MainVoice, NewSampleOnAPlayingLoopIsTakenAfterSixteenBlocksAndAForcedFade)
{
    VoiceHarness h;
    h.player.loopLengthBarsX100 = -1;
    const SamplePtr first = corvel::test::constantSample(20000, 1.0f);
    const SamplePtr second = corvel::test::constantSample(20000, 0.5f);
    h.load(first);
    h.play();
    h.loopStart(0.0);
    h.block();
    h.player.sampleIn.push(SamplePtr(second));

    for (int b = 1; b <= 15; ++b)
    {
        h.block();
        ASSERT_EQ(h.voice.currentSample(), first) << "block " << b;
        ASSERT_TRUE(h.voice.isPlaying());
    }
    h.block(); // the sixteenth: a 240-frame fade to silence
    for (int k = 0; k < VoiceHarness::kBlock; ++k)
    {
        const float expected = k < 240 ? float(240 - k) / 240.0f : 0.0f;
        ASSERT_NEAR(h.left[size_t(k)], expected, 1e-6f) << "frame " << k;
    }
    h.block();
    EXPECT_EQ(h.voice.currentSample(), second);
    EXPECT_FALSE(h.voice.hasPendingSample());
}

TEST(MainVoice, SliceNotes)
{
    VoiceHarness h;
    h.player.mode = kSlice;
    h.player.sampleBpm = 120.0f; // slices follow the sample's own tempo: make it the transport's
    const int frames = 40000;
    SliceSet slices{ { 0.0f, 0.25f, 0.5f } };
    h.voice.setSlices(&slices);
    h.load(corvel::test::rampSample(frames));

    h.noteOn(1.0f);
    h.block();
    ASSERT_EQ(h.voice.playingSlice(), 1);
    const float before = h.left.back();

    // There is no slice 3 of 3: nothing changes and the slice plays on.
    h.noteOn(3.0f);
    h.block();
    EXPECT_EQ(h.voice.playingSlice(), 1);
    EXPECT_NEAR(h.left[0], before + 1.0f / frames, 1e-6f);

    // The last slice plays from its start to the end of the play range.
    h.noteOn(2.0f);
    h.heard.clear();
    ASSERT_TRUE(h.renderUntilQuiet(100));
    const int last = lastNonZero(h.heard);
    EXPECT_NEAR(h.heard[300], 0.5f + 300.0f / frames, 1e-5f); // past the crossfade
    EXPECT_EQ(last, frames / 2 - 1);
}

TEST(MainVoice, GateNoteOffFadesOnlyTheNoteBeingPlayed)
{
    VoiceHarness h;
    h.player.mode = kOneShot;
    h.player.gateOn = true;
    h.player.gateReleaseMs = 100.0f;
    h.load(corvel::test::constantSample(96000, 1.0f));
    h.noteOn(3.0f);
    h.block();

    h.noteOff(5.0f);
    h.block();
    EXPECT_FLOAT_EQ(h.left.back(), 1.0f) << "another note's release changes nothing";

    h.heard.clear();
    h.noteOff(3.0f);
    for (int b = 0; b < 11; ++b)
        h.block();
    // 100 ms at 48 kHz.
    EXPECT_EQ(lastNonZero(h.heard), 4799);
    EXPECT_NEAR(h.heard[0], 1.0f, 1e-5f);
    EXPECT_NEAR(h.heard[4799], 1.0f / 4800.0f, 1e-6f);
    EXPECT_TRUE(h.voice.quiet());
}

TEST(MainVoice, AllNotesOffStopsALiveLoopThatWouldRunUntilItsNoteOff)
{
    enum Release
    {
        kHeld,
        kAllNotesOff, // what the MIDI router does: held bits cleared, no note-off events
        kNoteOff,
    };
    struct Case
    {
        const char* name;
        Release release;
        bool gate;
        int blocksUntilQuiet; // -1: still sounding after 20 blocks
    };
    const Case cases[] = {
        { "held", kHeld, false, -1 },
        { "all notes off", kAllNotesOff, false, 2 },
        { "all notes off with the gate", kAllNotesOff, true, 4 },
        // What was stretched ahead (up to 4096 frames) and the rest of the loop (3000) still play.
        { "note-off plays to the loop's end", kNoteOff, false, 14 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VoiceHarness h;
        h.player.gateOn = c.gate;
        h.player.gateReleaseMs = 20.0f; // 960 frames
        h.load(corvel::test::constantSample(3000, 1.0f));
        h.noteOn(0.0f, 0, 1.0f, true);
        h.player.setHeldNote(0, true);
        for (int b = 0; b < 20; ++b) // far beyond the 3000-frame loop
            h.block();
        ASSERT_TRUE(h.voice.isPlaying());
        ASSERT_TRUE(h.voice.playsLiveStretcher());

        if (c.release == kAllNotesOff)
            h.player.clearHeldNotes();
        if (c.release == kNoteOff)
        {
            h.player.setHeldNote(0, false);
            h.noteOff(0.0f);
        }
        int quietAfter = -1;
        for (int b = 1; b <= 20 && quietAfter < 0; ++b)
        {
            h.block();
            if (h.voice.quiet())
                quietAfter = b;
        }
        if (c.blocksUntilQuiet < 0)
            EXPECT_EQ(quietAfter, -1);
        else
            EXPECT_TRUE(quietAfter > 0 && quietAfter <= c.blocksUntilQuiet) << "quiet after " << quietAfter;
    }
}

TEST(MainVoice, AReplacedTimeStretcherWaitsForRoomInTheReturnRingInsteadOfBeingFreed)
{
    VoiceHarness h;
    int destroyed = 0;
    h.player.engine = kSignalsmith;
    h.player.stretcherIn.push(std::make_unique<DelayStretcher>(500, nullptr, &destroyed));
    h.load(corvel::test::constantSample(48000, 1.0f));
    ASSERT_EQ(h.player.stretchersTaken.load(), 1);

    // The return ring is full when the player goes back to plain resampling.
    int filler = 0;
    while (h.player.stretcherOut.push(std::make_unique<DelayStretcher>(0, nullptr, &filler)))
    {
    }
    h.player.engine = kPitch;
    h.renderOnly();
    h.renderOnly();
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(h.voice.stretcher()->settings().engine, kPitch) << "plays on through the resampler";

    // Once the ring is drained the waiting stretcher goes back through it.
    h.drainReturns();
    h.renderOnly();
    EXPECT_EQ(destroyed, 0);
    h.drainReturns();
    EXPECT_EQ(destroyed, 1);
}

TEST(MainVoice, AReplacedSampleLeavesOnlyThroughTheReturnRing)
{
    VoiceHarness h;
    std::weak_ptr<const SampleData> old;
    {
        auto first = corvel::test::constantSample(1000, 1.0f);
        old = first;
        h.load(std::move(first));
    }
    while (h.player.sampleOut.push(corvel::test::constantSample(1, 0.0f)))
    {
    }
    h.player.sampleIn.push(corvel::test::constantSample(1000, 0.5f));
    h.renderOnly();
    EXPECT_FALSE(old.expired()) << "not freed while the return ring is full";
    EXPECT_EQ(h.voice.currentSample(), old.lock()) << "the swap waits for room";

    h.drainReturns();
    h.renderOnly();
    h.drainReturns();
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(h.voice.currentSample()->left[0], 0.5f);
}

TEST(MainVoice, SwitchingEnginesBackAndForthKeepsTheVoicesOwnResampler)
{
    VoiceHarness h;
    h.load(corvel::test::constantSample(48000, 1.0f));
    const IStretcher* resampler = h.voice.stretcher();
    for (int round = 0; round < 3; ++round)
    {
        useDelayStretcher(h, 100);
        h.block();
        EXPECT_EQ(h.voice.stretcher()->settings(), DelayStretcher::timeStretchSettings());
        h.player.engine = kPitch;
        h.block();
        EXPECT_EQ(h.voice.stretcher(), resampler) << "round " << round;
    }
}

TEST(MainVoice, StopFadesOutAndCutAlsoDropsTheCrossfadeTail)
{
    for (const uint8_t type : { PlayerEvent::kStop, PlayerEvent::kCut })
    {
        SCOPED_TRACE(int(type));
        VoiceHarness h;
        h.player.mode = kOneShot;
        h.load(corvel::test::constantSample(48000, 1.0f));
        h.noteOn(0.0f);
        h.block();
        h.noteOn(0.0f, 0, 0.5f); // a retrigger leaves a 240-frame tail of the first note
        PlayerEvent e;
        e.type = type;
        e.offset = 100;
        h.event(e);
        h.block();

        for (int k = 0; k < 240; ++k)
        {
            const float fadeIn = std::min(1.0f, float(100 + k) / MainVoice::kAttackFrames);
            const float tail = type == PlayerEvent::kCut ? 0.0f : 1.0f - float(100 + k) / MainVoice::kTailFrames;
            const float expected = 0.5f * fadeIn * float(240 - k) / 240.0f + std::max(0.0f, tail);
            ASSERT_NEAR(h.left[size_t(100 + k)], expected, 1e-5f) << "frame " << k;
        }
        EXPECT_FALSE(h.voice.isPlaying());
    }
}

TEST(MainVoice, EventsQueuedFasterThanTheBlockTakesThemWaitForTheNextBlock)
{
    // Every note on resets the stretcher, and each reset queues the next note: a producer that
    // never lets the queue run empty while a block renders.
    VoiceHarness h;
    h.player.mode = kOneShot;
    h.player.engine = kSignalsmith;
    auto delay = std::make_unique<DelayStretcher>(0);
    DelayStretcher* producer = delay.get();
    h.player.stretcherIn.push(std::move(delay));
    h.load(corvel::test::constantSample(48000, 1.0f));
    ASSERT_EQ(h.voice.stretcher(), producer);

    const int flood = 10 * int(PlayerEventQueue::kCells);
    int queued = 0;
    producer->onReset = [&] {
        if (queued < flood)
        {
            ++queued;
            h.noteOn(0.0f);
        }
    };
    h.noteOn(0.0f);
    h.renderOnly();
    EXPECT_LE(queued, int(PlayerEventQueue::kCells)) << "the block took only a queue's worth of events";
    EXPECT_TRUE(h.voice.isPlaying());

    // The notes left over are played by the following blocks.
    h.renderOnly();
    EXPECT_GT(queued, int(PlayerEventQueue::kCells));
    producer->onReset = nullptr;
}

TEST(MainVoice, AStretcherThatWorksInWholeBlocksStillFillsTheRing)
{
    VoiceHarness h;
    h.player.engine = kSignalsmith;
    h.player.stretcherIn.push(std::make_unique<BlockStretcher>());
    h.load(corvel::test::constantSample(48000, 1.0f));
    h.noteOn(0.0f);
    for (int b = 0; b < 8; ++b)
        h.block();
    EXPECT_EQ(h.voice.stallCount(), 0);
    EXPECT_TRUE(h.voice.isPlaying());
    EXPECT_FLOAT_EQ(h.left.back(), 1.0f);
}
