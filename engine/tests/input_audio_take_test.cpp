#include "corvel/audio/AudioTakeRecorder.h"

#include <gtest/gtest.h>

#include <vector>

using corvel::AudioTakeRecorder;
using corvel::Transport;

namespace
{
// 120 BPM at 48 kHz: a bar is 96000 samples.
constexpr int64_t kBar = 96000;
constexpr int kBlock = 500;

/** A transport and a recorder run block by block as the audio callback runs them. The input's
    left channel carries each sample's own position, so a take shows which samples it kept. */
struct Callback
{
    Transport t;
    AudioTakeRecorder rec;
    std::vector<float> inL = std::vector<float>(kBlock), inR = std::vector<float>(kBlock);
    bool withLeft = true, withRight = true;

    explicit Callback(int latency = 0)
    {
        t.setTempo(120.0);
        t.applyPendingTempo();
        rec.prepare(48000.0);
        rec.setLatency(latency);
    }

    void play()
    {
        t.setPlaying(true);
        t.applyPendingTempo();
    }

    void block()
    {
        t.applyPendingTempo();
        const int64_t start = t.position.load();
        for (int i = 0; i < kBlock; ++i)
        {
            inL[size_t(i)] = float(start + i);
            inR[size_t(i)] = -float(start + i);
        }
        rec.process(t, start, withLeft ? inL.data() : nullptr, withRight ? inR.data() : nullptr, kBlock);
        t.advance(kBlock);
    }

    void runTo(int64_t sample)
    {
        while (t.position.load() < sample)
            block();
    }
};
} // namespace

TEST(AudioTakeRecorder, StartsAtTheBarItsModeAsksForAndDropsTheLatency)
{
    struct Case
    {
        int32_t mode;
        bool armWhilePlaying;
        int64_t firstSample; // where the take's first kept frame was heard
        int32_t frames;
    };
    constexpr int kLatency = 256;
    for (const auto c : {
             Case{ AudioTakeRecorder::kStartNow, true, 3 * kBar + 1000 + kLatency, 96000 },
             Case{ AudioTakeRecorder::kStartAtNextBar, true, 4 * kBar + kLatency, 96000 },
             Case{ AudioTakeRecorder::kStartAfterCountIn, true, 5 * kBar + kLatency, 96000 },
             Case{ AudioTakeRecorder::kStartNow, false, kLatency, 96000 },
             Case{ AudioTakeRecorder::kStartAfterCountIn, false, kBar + kLatency, 96000 },
         })
    {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << (c.armWhilePlaying ? " playing" : " stopped"));
        Callback cb(kLatency);
        if (c.armWhilePlaying)
        {
            cb.play();
            cb.runTo(3 * kBar + 1000);
        }
        cb.rec.requestArm(c.mode, 6, 1);
        cb.block();
        EXPECT_EQ(cb.rec.player(), 6);
        if (! c.armWhilePlaying)
        {
            EXPECT_EQ(cb.rec.state(), AudioTakeRecorder::kArmed);
            cb.play();
        }

        int countInSeen = 0;
        while (cb.rec.state() != AudioTakeRecorder::kIdle)
        {
            countInSeen = std::max(countInSeen, cb.rec.countInBeat());
            cb.block();
        }
        EXPECT_EQ(countInSeen, c.mode == AudioTakeRecorder::kStartAfterCountIn ? 4 : 0);
        ASSERT_TRUE(cb.rec.isTakeReady());
        EXPECT_EQ(cb.rec.frames(), c.frames);
        std::vector<float> l, r;
        ASSERT_EQ(cb.rec.take(l, r), c.frames);
        EXPECT_FALSE(cb.rec.isTakeReady());
        EXPECT_EQ(l.front(), float(c.firstSample));
        EXPECT_EQ(l.back(), float(c.firstSample + c.frames - 1));
        EXPECT_EQ(r.front(), -float(c.firstSample));
        EXPECT_EQ(cb.rec.take(l, r), 0);
    }
}

TEST(AudioTakeRecorder, StopsNowOrAtTheBarLineAndAnArmedStopLeavesNoTake)
{
    struct Case
    {
        bool atBar;
        int32_t frames;
    };
    for (const auto c : { Case{ false, 2 * kBar + 10000 }, Case{ true, 3 * kBar } })
    {
        SCOPED_TRACE(c.atBar ? "at the bar" : "now");
        Callback cb;
        cb.play();
        cb.rec.requestArm(AudioTakeRecorder::kStartNow, 0, 0);
        cb.runTo(2 * kBar + 10000);
        cb.rec.requestStop(c.atBar);
        cb.block();
        if (c.atBar)
        {
            EXPECT_EQ(cb.rec.state(), AudioTakeRecorder::kRecordingToBarEnd);
            EXPECT_EQ(cb.rec.endNoLatency(), 3 * kBar);
            cb.runTo(4 * kBar);
        }
        EXPECT_EQ(cb.rec.state(), AudioTakeRecorder::kIdle);
        EXPECT_EQ(cb.rec.frames(), c.frames);
        std::vector<float> l, r;
        EXPECT_EQ(cb.rec.take(l, r), c.frames);

        // A stop that arrives with nothing running does not hand the old take out again.
        cb.rec.requestStop(false);
        cb.block();
        EXPECT_FALSE(cb.rec.isTakeReady());
    }

    Callback cb;
    cb.play();
    cb.rec.requestArm(AudioTakeRecorder::kStartAtNextBar, 0, 2);
    cb.block();
    cb.rec.requestStop(false);
    cb.runTo(3 * kBar);
    EXPECT_EQ(cb.rec.state(), AudioTakeRecorder::kIdle);
    EXPECT_FALSE(cb.rec.isTakeReady());
}

TEST(AudioTakeRecorder, FillsBothChannelsFromWhatTheInputHas)
{
    struct Case
    {
        bool left, right;
        float expectLeft, expectRight; // at the first frame, heard at sample 0
        float expectLeftLater, expectRightLater;
    };
    for (const auto c : {
             Case{ true, false, 0.0f, 0.0f, 7.0f, 7.0f }, // no right channel: the left in both
             Case{ false, false, 0.0f, 0.0f, 0.0f, 0.0f },
             Case{ true, true, 0.0f, 0.0f, 7.0f, -7.0f },
         })
    {
        Callback cb;
        cb.withLeft = c.left;
        cb.withRight = c.right;
        cb.play();
        cb.rec.requestArm(AudioTakeRecorder::kStartNow, 0, 0);
        cb.runTo(kBar);
        cb.rec.requestStop(false);
        cb.block();
        std::vector<float> l, r;
        ASSERT_EQ(cb.rec.take(l, r), int(kBar));
        EXPECT_EQ(l[0], c.expectLeft);
        EXPECT_EQ(r[0], c.expectRight);
        EXPECT_EQ(l[7], c.expectLeftLater);
        EXPECT_EQ(r[7], c.expectRightLater);
    }
}

TEST(AudioTakeRecorder, AFullBufferEndsTheTakeAndResetDiscardsIt)
{
    Callback cb;
    cb.rec.prepare(1000.0); // one minute at 1 kHz: 60000 frames
    EXPECT_EQ(cb.rec.capacity(), 60000);
    cb.play();
    cb.rec.requestArm(AudioTakeRecorder::kStartNow, 0, 0);
    cb.runTo(2 * kBar);
    EXPECT_EQ(cb.rec.state(), AudioTakeRecorder::kIdle);
    EXPECT_TRUE(cb.rec.isTakeReady());
    EXPECT_EQ(cb.rec.frames(), 60000);

    cb.rec.requestReset();
    EXPECT_FALSE(cb.rec.isTakeReady());
    EXPECT_EQ(cb.rec.frames(), 0);
    std::vector<float> l, r;
    EXPECT_EQ(cb.rec.take(l, r), 0);

    // A recorder that never saw a device start captures nothing and offers no take.
    AudioTakeRecorder unprepared;
    Transport t;
    t.setPlaying(true);
    unprepared.requestArm(AudioTakeRecorder::kStartNow, 0, 0);
    std::vector<float> in(64, 1.0f);
    unprepared.process(t, 0, in.data(), in.data(), 64);
    EXPECT_EQ(unprepared.state(), AudioTakeRecorder::kIdle);
    EXPECT_FALSE(unprepared.isTakeReady());
}
