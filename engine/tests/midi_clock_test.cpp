#include "RouterRig.h"

#include <gtest/gtest.h>

using corvel::Transport;
using corvel::test::RouterRig;
using juce::MidiMessage;

namespace
{
/** One clock tick now, then `count` more `intervalMs` apart. */
void feedTicks(RouterRig& r, double intervalMs, int count)
{
    r.router->handleMessage(0, MidiMessage::midiClock());
    for (int i = 0; i < count; ++i)
    {
        r.clock->store(r.clock->load() + intervalMs);
        r.router->handleMessage(0, MidiMessage::midiClock());
    }
}

/** An open output sending clock, and the transport playing at 120 BPM. */
void sendClockAt120(RouterRig& r)
{
    r.router->openOutput("Synth");
    r.router->setSendClock(true);
    r.transport.setTempo(120.0);
    r.transport.setPlaying(true);
    r.transport.applyPendingTempo();
}
} // namespace

TEST(MidiClockFollow, TimesTicksIntoATempoWithinItsLimits)
{
    struct Case
    {
        double intervalMs;
        int ticks;
        double clockBpm;   // 0: none taken
        double tempoAfter; // the transport's at its next block
    };
    for (const auto c : {
             Case{ 1000.0 / 48.0, 24, 120.0, 120.0 }, // 20.83 ms apart
             Case{ 1000.0 / 48.0, 23, 0.0, 124.0 },   // one tick short of a beat
             Case{ 300.0, 48, 0.0, 124.0 },           // too far apart to be timed
             Case{ 166.667, 48, 0.0, 124.0 },         // 15 BPM is not a tempo
             Case{ 60000.0 / (350.0 * 24), 24, 350.0, 300.0 },
             Case{ 60000.0 / (124.03 * 24), 24, 124.03, 124.0 }, // within 0.05 BPM: left alone
         })
    {
        SCOPED_TRACE(c.intervalMs);
        RouterRig r;
        r.router->setFollowClock(true);
        EXPECT_EQ(r.transport.syncMode.load(), Transport::kSyncExternalClock);
        feedTicks(r, c.intervalMs, c.ticks);
        EXPECT_NEAR(r.router->clockTempo(), c.clockBpm, 1e-6);
        r.transport.applyPendingTempo();
        EXPECT_NEAR(r.transport.tempo(), c.tempoAfter, 1e-6);
    }

    // Not following: clock messages take the general road and do nothing.
    RouterRig r;
    feedTicks(r, 1000.0 / 48.0, 24);
    r.router->handleMessage(0, MidiMessage::midiStart());
    EXPECT_EQ(r.router->clockTempo(), 0.0);
    EXPECT_FALSE(r.transport.isPlaying());

    // Switching off starts the timing afresh and hands the transport back.
    r.router->setFollowClock(true);
    feedTicks(r, 1000.0 / 48.0, 24);
    r.router->setFollowClock(false);
    EXPECT_EQ(r.router->clockTempo(), 0.0);
    EXPECT_EQ(r.transport.syncMode.load(), Transport::kSyncInternal);
}

TEST(MidiClockFollow, StartContinueAndStopDriveTheTransportAndTicksKeepItInStep)
{
    RouterRig r;
    r.router->setFollowClock(true);
    r.router->handleMessage(0, MidiMessage::midiStart());
    EXPECT_TRUE(r.transport.isPlaying());
    EXPECT_EQ(r.transport.position.load(), 0);

    // The transport has wandered to beat 10; the clock puts it back on the beat its ticks
    // since the start count (25 ticks of 24 a beat).
    r.transport.applyPendingTempo();
    r.transport.setPosition(r.transport.sampleAtBeat(10.0));
    feedTicks(r, 1000.0 / 48.0, 24);
    EXPECT_NEAR(r.transport.beatAt(r.transport.position.load()), 25.0 / 24.0, 1e-3);

    // A small drift is left alone.
    const int64_t nearly = r.transport.sampleAtBeat(2.1);
    r.transport.setPosition(nearly);
    for (int i = 0; i < 24; ++i)
    {
        r.clock->store(r.clock->load() + 1000.0 / 48.0);
        r.router->handleMessage(0, MidiMessage::midiClock());
    }
    EXPECT_EQ(r.transport.position.load(), nearly);

    r.router->handleMessage(0, MidiMessage::midiStop());
    EXPECT_FALSE(r.transport.isPlaying());
    r.router->handleMessage(0, MidiMessage::midiContinue());
    EXPECT_TRUE(r.transport.isPlaying());
}

TEST(MidiClockSend, TicksOfEachBlockLeaveAtTheirDueTimesBetweenStartAndStop)
{
    RouterRig r;
    sendClockAt120(r); // a tick every 1000 samples at 48 kHz

    r.clock->store(5000.0);
    r.router->scheduleClockTicks(0, 2500, 48000.0);
    r.router->scheduleClockTicks(2500, 2500, 48000.0);
    r.router->timerCallback();
    auto sent = r.log->takeSent();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[0].message.isMidiStart(), true);
    EXPECT_EQ(sent[0].dueMs, -1.0);
    const double due[]
        = { 5000.0, 5000.0 + 1000.0 / 48.0, 5000.0 + 2000.0 / 48.0, 5000.0 + 500.0 / 48.0, 5000.0 + 1500.0 / 48.0 };
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(sent[size_t(i + 1)].message.isMidiClock());
        EXPECT_NEAR(sent[size_t(i + 1)].dueMs, due[i], 1e-9);
    }

    // A jump of the transport starts the count again at its next tick.
    r.router->scheduleClockTicks(480000, 1000, 48000.0);
    r.router->timerCallback();
    sent = r.log->takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NEAR(sent[0].dueMs, 5000.0, 1e-9);

    // Stopped: no ticks, and the stop message goes out once.
    r.transport.setPlaying(false);
    r.router->scheduleClockTicks(481000, 5000, 48000.0);
    r.router->timerCallback();
    r.router->timerCallback();
    sent = r.log->takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].message.isMidiStop());

    // Switching the clock off while it runs sends the stop at once.
    r.transport.setPlaying(true);
    r.router->timerCallback();
    r.router->setSendClock(false);
    sent = r.log->takeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].message.isMidiStart());
    EXPECT_TRUE(sent[1].message.isMidiStop());
    r.router->scheduleClockTicks(0, 48000, 48000.0);
    r.router->timerCallback();
    EXPECT_TRUE(r.log->takeSent().empty());
}

TEST(MidiClockSend, AFullTickQueueDropsTheNewestAndANewOutputStartsClean)
{
    RouterRig r;
    sendClockAt120(r);

    r.router->scheduleClockTicks(0, 100 * 1000, 48000.0); // 100 ticks, the timer never ran
    r.router->timerCallback();
    auto sent = r.log->takeSent();
    ASSERT_EQ(sent.size(), 64u); // the start and 63 ticks
    EXPECT_NEAR(sent.back().dueMs, 1000.0 + 62 * 1000.0 / 48.0, 1e-9);

    r.router->scheduleClockTicks(100 * 1000, 1000, 48000.0);
    r.router->openOutput("Synth"); // ticks queued for the old output are dropped
    r.router->timerCallback();
    sent = r.log->takeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].message.isMidiStart());
}
