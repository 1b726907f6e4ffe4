#include "corvel/session/NoteEdits.h"

#include <gtest/gtest.h>

using corvel::Note;
using corvel::NoteList;
using corvel::notes::Selection;
namespace notes = corvel::notes;

namespace
{
Note at(double start, double len = 1.0, int semi = 60) { return { start, len, semi, 1.0f }; }

std::vector<double> starts(const NoteList& list)
{
    std::vector<double> out;
    for (const auto& n : list)
        out.push_back(n.start);
    return out;
}
} // namespace

TEST(MoveSelected, ClampsTheWholeBlockAtTheEdges)
{
    struct Case
    {
        const char* what;
        double dt;
        int dp;
        bool moved;
        double firstStart, secondStart;
        int firstSemi, secondSemi;
    };
    // Two selected notes: 1.0..2.0 at 60 and 3.0..5.0 at 70, loop 8, pitch range 48..72.
    // clang-format off
    const Case cases[] = {
        { "left past the start", -3.0, 0, true, 0.0, 2.0, 60, 70 },
        { "right past the end", 10.0, 0, true, 4.0, 6.0, 60, 70 },
        { "up past the top", 0.0, 5, true, 1.0, 3.0, 62, 72 },
        { "down past the bottom", 0.0, -20, true, 1.0, 3.0, 48, 58 },
        { "inside", 0.5, 1, true, 1.5, 3.5, 61, 71 },
        { "sub-tick", 1e-13, 0, false, 1.0, 3.0, 60, 70 },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        NoteList list{ at(1.0, 1.0, 60), at(6.0, 1.0, 50), at(3.0, 2.0, 70) };
        EXPECT_EQ(notes::moveSelected(list, { 0, 2 }, c.dt, c.dp, 8.0, 48, 72), c.moved) << c.what;
        EXPECT_DOUBLE_EQ(list[0].start, c.firstStart) << c.what;
        EXPECT_DOUBLE_EQ(list[2].start, c.secondStart) << c.what;
        EXPECT_EQ(list[0].semi, c.firstSemi) << c.what;
        EXPECT_EQ(list[2].semi, c.secondSemi) << c.what;
        EXPECT_EQ(list[1].start, 6.0) << c.what; // unselected note untouched
    }
}

TEST(MoveSelected, NothingToMoveReportsFalseAndLeavesTheList)
{
    const NoteList original{ at(0.0, 8.0, 72) }; // fills the loop, already at the top
    struct Case
    {
        Selection sel;
        double dt;
        int dp;
    };
    const Case cases[] = { { {}, 1.0, 1 }, { { 0 }, 1.0, 1 }, { { -1, 5 }, -1.0, -1 } };
    for (const auto& c : cases)
    {
        auto list = original;
        EXPECT_FALSE(notes::moveSelected(list, c.sel, c.dt, c.dp, 8.0, 48, 72));
        EXPECT_TRUE(notes::sameNotes(list, original));
    }
}

TEST(ResizeSelected, KeepsHalfAStepAndStopsAtTheLoopEnd)
{
    struct Case
    {
        double start, len, change, expected;
    };
    // clang-format off
    const Case cases[] = {
        { 0.0, 1.0, -10.0, 0.125 }, // never below half a step
        { 15.9, 0.1, 4.0, 0.25 },   // near the end still one step long
        { 12.0, 1.0, 10.0, 4.0 },   // reaches the loop end
        { 2.0, 1.0, 0.5, 1.5 },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        NoteList list{ at(c.start, c.len), at(0.0, 1.0) };
        notes::resizeSelected(list, { 0, 7, -2 }, c.change, 0.25, 16.0);
        EXPECT_DOUBLE_EQ(list[0].len, c.expected) << c.start;
        EXPECT_EQ(list[1].len, 1.0);
    }
}

TEST(DuplicateSelected, AppendsCopiesAfterTheSelectionAndSelectsThem)
{
    NoteList list{ at(0.0, 2.0, 60), at(9.0, 1.0, 61), at(2.0, 2.0, 62) };
    Selection sel{ 0, 2, 9 };
    ASSERT_TRUE(notes::duplicateSelected(list, sel, 16.0, 16.0));
    EXPECT_EQ(sel, (Selection{ 3, 4 }));
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[3].start, 4.0);
    EXPECT_EQ(list[3].semi, 60);
    EXPECT_EQ(list[4].start, 6.0);
    EXPECT_EQ(list[4].semi, 62);

    // Room smaller than the span: copies shift only by the room.
    NoteList tight{ at(0.0, 4.0) };
    Selection one{ 0 };
    ASSERT_TRUE(notes::duplicateSelected(tight, one, 6.0, 16.0));
    EXPECT_EQ(tight[1].start, 2.0);
}

TEST(DuplicateSelected, NoRoomOrNoValidNoteChangesNothing)
{
    struct Case
    {
        Selection sel;
        double limit;
    };
    const Case cases[] = { { {}, 16.0 }, { { 0, 1 }, 4.0 }, { { 0, 1 }, 4.0 + 1e-10 }, { { -1, 2, 30 }, 16.0 } };
    for (const auto& c : cases)
    {
        NoteList list{ at(0.0, 2.0), at(2.0, 2.0) };
        auto sel = c.sel;
        EXPECT_FALSE(notes::duplicateSelected(list, sel, c.limit, 16.0));
        EXPECT_EQ(list.size(), 2u);
        EXPECT_EQ(sel, c.sel);
    }
}

TEST(DeleteSelected, ErasesFromTheTopDownAndClearsTheSelection)
{
    NoteList list{ at(0), at(1), at(2), at(3), at(4) };
    Selection sel{ -4, 1, 3, 12 };
    ASSERT_TRUE(notes::deleteSelected(list, sel));
    EXPECT_EQ(starts(list), (std::vector<double>{ 0, 2, 4 }));
    EXPECT_TRUE(sel.empty());

    EXPECT_FALSE(notes::deleteSelected(list, sel));
    EXPECT_EQ(list.size(), 3u);
}

TEST(QuantizeFrom, StartsFromRememberedStartsAndCutsStrength)
{
    struct Case
    {
        double remembered, len;
        float strength;
        double grid, expected;
    };
    // clang-format off
    const Case cases[] = {
        { 0.3, 0.25, 0.5f, 0.25, 0.275 },
        { 0.3, 0.25, 2.0f, 0.25, 0.25 },  // strength above 1 acts as 1
        { 0.3, 0.25, -1.0f, 0.25, 0.3 },  // below 0 acts as 0
        { 0.375, 0.25, 1.0f, 0.25, 0.5 }, // halves round away from zero
        { 15.9, 1.0, 1.0f, 0.25, 15.0 },  // kept inside the loop
        { -0.2, 0.25, 0.5f, 0.25, 0.0 },  // never before the start
        { 0.3, 0.25, 1.0f, 0.0, 0.3 },    // no grid: stays, never NaN
        { 0.3, 0.25, std::numeric_limits<float>::quiet_NaN(), 0.25, 0.3 },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        NoteList list{ at(9.0, c.len) };
        notes::quantizeFrom(list, { { 0, c.remembered }, { 4, 1.0 }, { -1, 1.0 } }, c.strength, c.grid, 16.0);
        EXPECT_NEAR(list[0].start, c.expected, 1e-12) << c.remembered << " " << c.strength;
    }

    // Moving the strength back and forth never accumulates.
    NoteList list{ at(0.3, 0.25) };
    const std::vector<notes::QuantizeEntry> gesture{ { 0, 0.3 } };
    for (float s : { 0.2f, 0.9f, 0.4f, 1.0f, 0.0f })
        notes::quantizeFrom(list, gesture, s, 0.25, 16.0);
    EXPECT_EQ(list[0].start, 0.3);
}

TEST(RepeatRegion, CopiesTheRegionOnceAndSkipsOccupiedPlaces)
{
    struct Case
    {
        const char* what;
        NoteList list;
        double regionStart, regionLength, limit;
        std::vector<double> expectedStarts;
    };
    // clang-format off
    const Case cases[] = {
        { "grow 4 to 8", { at(0.0), at(3.0) }, 0.0, 4.0, 8.0, { 0, 3, 4, 7 } },
        { "already there within tolerance", { at(3.0), at(7.0000005) }, 0.0, 4.0, 8.0, { 3, 7.0000005 } },
        { "same place, other pitch", { at(3.0, 1.0, 60), at(7.0, 1.0, 61) }, 0.0, 4.0, 8.0, { 3, 7, 7 } },
        { "grow by four copies once", { at(1.0) }, 0.0, 4.0, 16.0, { 1, 5 } },
        { "past the limit", { at(3.0) }, 0.0, 4.0, 6.0, { 3 } },
        { "outside the region", { at(4.0), at(-1.0) }, 0.0, 4.0, 8.0, { 4, -1 } },
        { "offset region", { at(4.0), at(5.5) }, 4.0, 2.0, 4.0, { 4, 5.5, 6, 7.5 } },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        auto list = c.list;
        notes::repeatRegion(list, c.regionStart, c.regionLength, c.limit);
        EXPECT_EQ(starts(list), c.expectedStarts) << c.what;
    }
}
