#include "corvel/audio/InputRecorder.h"

#include <gtest/gtest.h>

#include <vector>

using corvel::InputRecorder;
using corvel::Note;
using corvel::Transport;

namespace
{
// 120 BPM at 48 kHz: a beat is 24000 samples, a bar 96000.
constexpr int64_t kBeat = 24000;
constexpr int64_t kBar = 4 * kBeat;

struct Rig
{
    Transport t;
    InputRecorder rec;

    Rig()
    {
        t.setTempo(120.0);
        t.applyPendingTempo();
    }

    void play()
    {
        t.setPlaying(true);
        t.applyPendingTempo();
    }

    /** The window timer at this transport position. */
    void at(int64_t sample)
    {
        t.setPosition(sample);
        rec.update(t);
    }

    std::vector<Note> collected()
    {
        std::vector<Note> notes;
        rec.collect(notes);
        return notes;
    }
};
} // namespace

TEST(InputRecorder, CountInFromInsideBarFiveStartsAtBarSeven)
{
    Rig r;
    r.play();
    r.t.setPosition(5 * kBar + 1000);
    r.rec.arm(r.t, 3, true, 0, true, -1);
    EXPECT_EQ(r.rec.state(), InputRecorder::kArmed);
    EXPECT_EQ(r.rec.armedPlayer(), 3);
    EXPECT_EQ(r.rec.origin(), 7 * kBar);

    struct Step
    {
        int64_t position;
        int32_t state;
        int32_t countInBeat;
    };
    for (const auto s : {
             Step{ 5 * kBar + 1000, InputRecorder::kArmed, 1 },
             Step{ 6 * kBar + kBeat, InputRecorder::kArmed, 2 },
             Step{ 6 * kBar + 3 * kBeat + 100, InputRecorder::kArmed, 4 },
             Step{ 7 * kBar - 1, InputRecorder::kArmed, 4 },
             Step{ 7 * kBar, InputRecorder::kRecording, 0 },
             Step{ 8 * kBar, InputRecorder::kRecording, 0 },
         })
    {
        SCOPED_TRACE(s.position);
        r.at(s.position);
        EXPECT_EQ(r.rec.state(), s.state);
        EXPECT_EQ(r.rec.countInBeat(), s.countInBeat);
    }
}

TEST(InputRecorder, NotesJustBeforeTheStartSnapToItAndEarlierOnesAreDropped)
{
    struct Case
    {
        int64_t early; // samples before the first bar
        bool recorded;
    };
    for (const auto c : {
             Case{ kBeat / 32, true },                                // a 32nd note early: lands on beat 0
             Case{ kBeat / 16, true },                                // exactly a sixteenth: still kept
             Case{ kBeat / 16 + 1, false }, Case{ kBeat / 2, false }, // half a beat early: dropped
         })
    {
        SCOPED_TRACE(c.early);
        Rig r;
        r.play();
        r.t.setPosition(3 * kBeat);
        r.rec.arm(r.t, 0, false, 1, true, -1); // starts at bar 1
        r.t.setPosition(kBar - c.early);
        r.rec.noteOn(r.t, 5, 0.8f);
        r.at(kBar + kBeat);
        r.rec.noteOff(r.t, 5);
        r.at(2 * kBar);
        EXPECT_EQ(r.rec.state(), InputRecorder::kIdle);
        ASSERT_TRUE(r.rec.isTakeReady());
        const auto notes = r.collected();
        ASSERT_EQ(notes.size(), c.recorded ? 1u : 0u);
        if (c.recorded)
        {
            EXPECT_EQ(notes[0].start, 0.0);
            EXPECT_DOUBLE_EQ(notes[0].len, 1.0);
            EXPECT_EQ(notes[0].semi, 5);
            EXPECT_FLOAT_EQ(notes[0].vel, 0.8f);
        }
    }
}

TEST(InputRecorder, HeldNotesEndWithTheTakeAndStopEndsAtTheNextBarLine)
{
    // A two-bar take: the note still held at the end reaches the end of bar 2.
    Rig r;
    r.play();
    r.rec.arm(r.t, 1, false, 2, true, -1);
    r.at(kBeat); // recording from bar 0
    r.rec.noteOn(r.t, -2, 1.5f);
    r.at(2 * kBar + 10);
    ASSERT_TRUE(r.rec.isTakeReady());
    EXPECT_EQ(r.rec.barsAsked(), 2);
    auto notes = r.collected();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_DOUBLE_EQ(notes[0].start, 1.0);
    EXPECT_DOUBLE_EQ(notes[0].len, 7.0);
    EXPECT_EQ(notes[0].vel, 1.0f);
    EXPECT_EQ(r.rec.collect(notes), 0); // handed over once

    // Open-ended: stop in the middle of bar 2 ends at bar 3; a note after the end is ignored.
    r.rec.arm(r.t, 1, false, 0, false, -1);
    EXPECT_EQ(r.rec.origin(), 3 * kBar); // the next bar line after 2 bars and 10 samples
    r.at(3 * kBar);
    r.at(5 * kBar + 2 * kBeat);
    r.rec.noteOn(r.t, 0, 0.5f);
    r.rec.stop(r.t);
    EXPECT_EQ(r.rec.state(), InputRecorder::kRecording);
    r.t.setPosition(6 * kBar);
    r.rec.noteOn(r.t, 1, 0.5f);
    std::vector<Note> seen;
    r.rec.peek(r.t, seen);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_DOUBLE_EQ(seen[0].len, 2.0); // the held note reaches the end, not past it
    r.at(6 * kBar);
    ASSERT_TRUE(r.rec.isTakeReady());
    notes = r.collected();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_DOUBLE_EQ(notes[0].start, 10.0);
    EXPECT_DOUBLE_EQ(notes[0].len, 2.0);
    EXPECT_FALSE(r.rec.replacesNotes());
}

TEST(InputRecorder, ArmedWhileStoppedStartsWithPlayAndCompensatesLatency)
{
    for (const bool countIn : { false, true })
    {
        SCOPED_TRACE(countIn ? "count-in" : "no count-in");
        Rig r;
        r.rec.setLatency(480);
        r.rec.arm(r.t, 2, countIn, 0, true, -1);
        r.rec.noteOn(r.t, 0, 1.0f); // stopped, no start known yet: ignored
        r.at(0);
        EXPECT_EQ(r.rec.state(), InputRecorder::kArmed);

        r.play();
        const int64_t start = countIn ? kBar : 0;
        r.at(start + 480); // heard position: the start itself
        EXPECT_EQ(r.rec.state(), InputRecorder::kRecording);
        r.t.setPosition(start + kBeat + 480);
        r.rec.noteOn(r.t, 7, 0.5f);
        r.t.setPosition(start + 2 * kBeat + 480);
        r.rec.noteOff(r.t, 7);
        r.rec.noteOff(r.t, 8);       // never pressed
        r.rec.noteOn(r.t, 37, 0.5f); // outside the recorded range

        std::vector<Note> seen;
        r.rec.peek(r.t, seen);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_DOUBLE_EQ(seen[0].start, 1.0);
        EXPECT_DOUBLE_EQ(seen[0].len, 1.0);

        r.t.setPlaying(false); // stopping the transport finishes the take
        r.rec.update(r.t);
        EXPECT_TRUE(r.rec.isTakeReady());
        EXPECT_EQ(r.collected().size(), 1u);
    }
}

TEST(InputRecorder, ARestartWhileArmedCountsFromTheNewStartAndStopWhileArmedDropsTheTake)
{
    Rig r;
    r.play();
    r.t.setPosition(2 * kBar + 5);
    r.rec.arm(r.t, 4, true, 1, true, -1);
    EXPECT_EQ(r.rec.origin(), 4 * kBar);
    r.t.setPlaying(false);
    r.play(); // back to sample 0
    r.at(0);
    EXPECT_EQ(r.rec.origin(), kBar); // count-in bar 0, take from bar 1
    EXPECT_EQ(r.rec.countInBeat(), 1);
    const int revision = r.rec.revision();
    r.rec.stop(r.t);
    EXPECT_EQ(r.rec.state(), InputRecorder::kIdle);
    EXPECT_FALSE(r.rec.isTakeReady());
    EXPECT_GT(r.rec.revision(), revision);
    EXPECT_EQ(r.rec.armedPlayer(), -1);

    // A take with its own origin measures its notes from that sample.
    r.rec.arm(r.t, 4, false, 0, true, kBeat);
    r.at(kBar + kBeat);
    r.rec.noteOn(r.t, 0, 1.0f);
    r.rec.stop(r.t);
    r.at(2 * kBar);
    const auto notes = r.collected();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_DOUBLE_EQ(notes[0].start, 4.0);
    EXPECT_DOUBLE_EQ(notes[0].len, 3.0);
}

TEST(InputRecorder, KeepsAtMost4096Notes)
{
    Rig r;
    r.play();
    r.rec.arm(r.t, 0, false, 0, true, -1);
    r.at(0);
    for (int i = 0; i < 5000; ++i)
    {
        r.t.setPosition(i * 10);
        r.rec.noteOn(r.t, i % 12, 0.5f);
        r.rec.noteOff(r.t, i % 12);
    }
    r.rec.stop(r.t);
    r.at(kBar);
    const auto notes = r.collected();
    ASSERT_EQ(notes.size(), 4096u);
    EXPECT_DOUBLE_EQ(notes.back().start, 4095 * 10 / double(kBeat));
    EXPECT_DOUBLE_EQ(notes.back().len, 1.0 / 32.0); // a note shorter than a 32nd gets one
}
