#include "corvel/audio/PatternCursor.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/audio/Transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using corvel::Note;
using corvel::PatternCursor;
using corvel::PlayerState;
using corvel::ScheduledNote;
using corvel::Transport;

namespace
{
constexpr int64_t kBeat = 24000; // 120 BPM at 48000 Hz

struct Onset
{
    int64_t frame;
    int semi;
    bool operator==(const Onset& o) const { return frame == o.frame && semi == o.semi; }
};

std::ostream& operator<<(std::ostream& os, const Onset& o) { return os << "{" << o.frame << ", " << o.semi << "}"; }

/** A playing transport at 120 BPM and a one-shot player running from `anchorBeat`. */
struct Rig
{
    Transport transport;
    PlayerState player;
    PatternCursor cursor;

    explicit Rig(double anchorBeat = 0.0)
    {
        transport.setPlaying(true);
        transport.setTempo(120.0);
        transport.applyPendingTempo();
        player.mode = corvel::kOneShot;
        player.runState = PlayerState::kRunning;
        player.anchorBeat = anchorBeat;
    }

    /** Schedules blocks of `block` frames (the last one shorter) over [from, to) and gives each
        note's transport frame. */
    std::vector<Onset> onsets(int64_t from, int64_t to, int block = 512, int latency = 0)
    {
        std::vector<Onset> found;
        ScheduledNote notes[PatternCursor::kMaxNotesPerBlock];
        for (int64_t s = from; s < to; s += block)
        {
            const int n = int(std::min<int64_t>(block, to - s));
            const int count
                = cursor.schedule(transport, player, s, n, notes, PatternCursor::kMaxNotesPerBlock, latency);
            for (int i = 0; i < count; ++i)
                found.push_back({ s + notes[i].offset, notes[i].semi });
        }
        return found;
    }
};

corvel::PatternPtr steps(const char* grid, int semi = 0)
{
    corvel::NoteList list;
    for (int i = 0; grid[i] != 0; ++i)
        if (grid[i] == 'x')
            list.push_back({ i * 0.25, 0.25, semi, 1.0f });
    return corvel::makePattern(list, corvel::notes::lengthFor(list));
}

std::vector<Onset> everyBeat(int64_t first, int count, int64_t spacing, int semi = 0)
{
    std::vector<Onset> out;
    for (int i = 0; i < count; ++i)
        out.push_back({ first + i * spacing, semi });
    return out;
}
} // namespace

TEST(PatternCursor, FourOnTheFloorLandsEveryBeatAcrossLoopBoundaries)
{
    // Blocks of 512 do not divide a beat, so onsets fall inside blocks; 256 puts the loop point
    // (4 beats = 96000 frames) exactly on a block start, where a note must not sound twice.
    for (const int block : { 512, 256, 1000 })
    {
        SCOPED_TRACE(block);
        Rig rig;
        rig.cursor.pattern = steps("x...x...x...x...");
        EXPECT_EQ(rig.onsets(0, 12 * kBeat, block), everyBeat(0, 12, kBeat));
    }
}

TEST(PatternCursor, NotesFollowTheAnchorBeat)
{
    Rig rig(32.0);
    rig.cursor.pattern = corvel::makePattern({ { 0.0, 1.0, 5, 1.0f }, { 8.0, 1.0, 7, 1.0f } }, 16.0);
    const auto found = rig.onsets(32 * kBeat - 5000, 60 * kBeat);
    const std::vector<Onset> expected{ { 32 * kBeat, 5 }, { 40 * kBeat, 7 }, { 48 * kBeat, 5 }, { 56 * kBeat, 7 } };
    EXPECT_EQ(found, expected);
}

TEST(PatternCursor, RollLoopPlaysOnlyItsBars)
{
    Rig rig;
    rig.player.seqLengthBarsX100 = 100;
    rig.player.loopStartBarsX100 = 100;
    corvel::NoteList list;
    for (int bar = 0; bar < 8; ++bar)
        list.push_back({ bar * 4.0 + 1.0, 0.5, bar, 1.0f });
    rig.cursor.pattern = corvel::makePattern(list, 32.0);
    EXPECT_EQ(rig.onsets(0, 16 * kBeat), everyBeat(kBeat, 4, 4 * kBeat, 1));
}

TEST(PatternCursor, LoopModeSchedulesOnlyWhenItFollowsTheRoll)
{
    Rig rig;
    rig.player.mode = corvel::kLoop;
    rig.cursor.pattern = steps("x...............");
    EXPECT_TRUE(rig.onsets(0, 8 * kBeat).empty());
    EXPECT_EQ(rig.cursor.position, -1.0);

    rig.player.loopFollowsRoll = true;
    EXPECT_EQ(rig.onsets(8 * kBeat, 16 * kBeat), everyBeat(8 * kBeat, 2, 4 * kBeat));
}

TEST(PatternCursor, LatencyMovesEveryNoteEarlier)
{
    Rig rig(4.0);
    rig.cursor.pattern = steps("x.......x.......");
    EXPECT_EQ(rig.onsets(2 * kBeat, 14 * kBeat, 512, 1024), everyBeat(4 * kBeat - 1024, 6, 2 * kBeat));
}

TEST(PatternCursor, StartAheadInsideTheBlockLandsOnItsFrame)
{
    // Anchored at beat 1 and first scheduled in the block that holds it. Without latency the
    // notes sound at their frames; when the latency reaches past them they are already late and
    // are caught up at the block's first frame, once.
    struct Case
    {
        int latency;
        std::vector<Onset> expected;
    };
    const int64_t blockStart = kBeat - 100;
    for (const auto& c :
         { Case{ 0, { { kBeat, 0 }, { kBeat + 6000, 0 } } }, Case{ 8000, { { blockStart, 0 }, { blockStart, 0 } } } })
    {
        SCOPED_TRACE(c.latency);
        Rig rig(1.0);
        rig.cursor.pattern = corvel::makePattern({ { 0.0, 0.1, 0, 1.0f }, { 0.25, 0.1, 0, 1.0f } }, 4.0);
        EXPECT_EQ(rig.onsets(blockStart, blockStart + 8192, 8192, c.latency), c.expected);
        EXPECT_EQ(rig.onsets(blockStart + 8192, blockStart + 3 * kBeat, 8192, c.latency).size(), 0u)
            << "nothing more until the next pass";
    }
}

TEST(PatternCursor, FillTakesOverItsBars)
{
    Rig rig;
    rig.cursor.pattern = steps("x...x...x...x...", 1);
    rig.cursor.fill = steps("x.x.x.x.x.x.x.x.", 2);

    rig.player.fillBar = 12;
    auto found = rig.onsets(44 * kBeat, 52 * kBeat);
    std::vector<Onset> expected = everyBeat(44 * kBeat, 4, kBeat, 1);
    for (Onset o : everyBeat(48 * kBeat, 8, kBeat / 2, 2))
        expected.push_back(o);
    EXPECT_EQ(found, expected);
    found = rig.onsets(52 * kBeat, 56 * kBeat);
    EXPECT_EQ(found, everyBeat(52 * kBeat, 4, kBeat, 1));
    EXPECT_EQ(rig.cursor.fillFrom, -1) << "the window closes once the transport leaves it";

    // A request for the next bar while the fill plays extends the window.
    rig.player.fillBar = 14;
    EXPECT_EQ(rig.onsets(56 * kBeat, 58 * kBeat), everyBeat(56 * kBeat, 4, kBeat / 2, 2));
    rig.player.fillBar = 15;
    EXPECT_EQ(rig.onsets(58 * kBeat, 64 * kBeat), everyBeat(58 * kBeat, 12, kBeat / 2, 2));
    EXPECT_EQ(rig.onsets(64 * kBeat, 65 * kBeat), everyBeat(64 * kBeat, 1, kBeat, 1));
}

TEST(PatternCursor, TheFillPositionIsTheBeatInTheFillBarOnlyWhileTheFillPlays)
{
    Rig rig;
    rig.cursor.pattern = steps("x...x...x...x...", 1);
    rig.cursor.fill = steps("x.x.x.x.x.x.x.x.", 2);
    rig.player.fillBar = 12;
    auto positionAt = [&](int64_t frame) {
        ScheduledNote notes[PatternCursor::kMaxNotesPerBlock];
        rig.cursor.schedule(rig.transport, rig.player, frame, 512, notes, PatternCursor::kMaxNotesPerBlock, 0);
        return rig.cursor.fillBeat;
    };
    EXPECT_DOUBLE_EQ(positionAt(47 * kBeat), -1.0) << "the bar before the fill";
    EXPECT_DOUBLE_EQ(positionAt(48 * kBeat), 0.0);
    EXPECT_DOUBLE_EQ(positionAt(50 * kBeat + kBeat / 2), 2.5);
    EXPECT_DOUBLE_EQ(positionAt(52 * kBeat), -1.0) << "the part again";
}

TEST(PatternCursor, NoteOffsFallDueAtTheirEnds)
{
    Rig rig;
    rig.cursor.pattern = corvel::makePattern({ { 0.0, 0.5, 3, 1.0f }, { 1.0, 2.0, 4, 1.0f } }, 4.0);
    corvel::DueNoteOff offs[PatternCursor::kMaxNoteOffs];
    ScheduledNote notes[PatternCursor::kMaxNotesPerBlock];
    std::vector<Onset> ends;
    for (int64_t s = 0; s < 4 * kBeat; s += 512)
    {
        rig.cursor.schedule(rig.transport, rig.player, s, 512, notes, PatternCursor::kMaxNotesPerBlock, 0);
        const int count = rig.cursor.dueNoteOffs(rig.transport, rig.player, s, 512, offs, PatternCursor::kMaxNoteOffs);
        for (int i = 0; i < count; ++i)
            ends.push_back({ s + offs[i].offset, offs[i].semi });
    }
    const std::vector<Onset> expected{ { kBeat / 2, 3 }, { 3 * kBeat, 4 } };
    EXPECT_EQ(ends, expected);
}

TEST(PatternCursor, NoteOffTableKeepsOneEndPerSemitone)
{
    PatternCursor cursor;
    cursor.addNoteOff(5.0, 1);
    cursor.addNoteOff(7.0, 1);
    ASSERT_EQ(cursor.noteOffCount, 1);
    EXPECT_EQ(cursor.noteOffs[0].endBeat, 7.0);

    for (int semi = 2; semi <= PatternCursor::kMaxNoteOffs; ++semi)
        cursor.addNoteOff(10.0 + semi, semi);
    ASSERT_EQ(cursor.noteOffCount, PatternCursor::kMaxNoteOffs);
    cursor.addNoteOff(100.0, 99); // replaces the earliest end, semitone 1 at beat 7
    for (int i = 0; i < cursor.noteOffCount; ++i)
        EXPECT_NE(cursor.noteOffs[i].semi, 1);
}

TEST(PatternCursor, SwapIsRefusedOnlyWhenNothingCanGoBack)
{
    PlayerState player;
    PatternCursor cursor;
    const auto a = corvel::makePattern({}, 4.0), b = corvel::makePattern({}, 4.0), c = corvel::makePattern({}, 4.0);
    EXPECT_TRUE(cursor.swapIn(player, PatternCursor::Slot::kMain, corvel::PatternPtr(a)));
    EXPECT_TRUE(cursor.swapIn(player, PatternCursor::Slot::kMain, corvel::PatternPtr(b)));
    EXPECT_EQ(cursor.pattern, b);
    EXPECT_EQ(cursor.previous, a);

    while (player.patternOut.push(corvel::makePattern({}, 4.0)))
    {
    }
    corvel::PatternPtr incoming = c;
    EXPECT_FALSE(cursor.swapIn(player, PatternCursor::Slot::kMain, std::move(incoming)));
    EXPECT_EQ(incoming, c) << "a refused pattern stays with the caller";
    EXPECT_EQ(cursor.pattern, b);
    EXPECT_EQ(cursor.previous, a);
}

TEST(PatternCursor, PickUpKeepsTheNewestAndGivesTheRestBack)
{
    PlayerState player;
    PatternCursor cursor;
    const auto old = corvel::makePattern({}, 4.0);
    cursor.pattern = old;
    const auto first = corvel::makePattern({}, 8.0), second = corvel::makePattern({}, 16.0);
    player.patternIn.push(first);
    player.patternIn.push(second);
    cursor.pickUp(player);
    EXPECT_EQ(cursor.pattern, second);
    EXPECT_EQ(cursor.previous, nullptr);
    corvel::PatternPtr back[3];
    EXPECT_TRUE(player.patternOut.pop(back[0]));
    EXPECT_TRUE(player.patternOut.pop(back[1]));
    EXPECT_FALSE(player.patternOut.pop(back[2]));
    EXPECT_EQ(back[0], first);
    EXPECT_EQ(back[1], old);
}
