#include "corvel/session/Note.h"
#include "corvel/session/Pattern.h"

#include <gtest/gtest.h>

using corvel::Note;
using corvel::NoteList;
namespace notes = corvel::notes;

TEST(NoteLength, RoundsLatestEndUpThroughPowersOfTwoBars)
{
    struct Case
    {
        NoteList list;
        double expected;
    };
    const Case cases[] = {
        { {}, 4.0 },
        { { { 0.0, 4.0 + 1e-10, 0, 1.0f } }, 4.0 }, // editing noise past the bar line
        { { { 3.0, 1.1, 0, 1.0f } }, 8.0 },
        { { { 4.0, 4.0, 0, 1.0f } }, 8.0 }, // ends exactly on 8
        { { { 7.0, 1.0, 0, 1.0f }, { 8.0, 0.5, 0, 1.0f } }, 16.0 },
        { { { 60.0, 4.0, 0, 1.0f } }, 64.0 },
        { { { 64.0, 0.25, 0, 1.0f } }, 128.0 },
        { { { 199.0, 1.0, 0, 1.0f } }, 128.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(notes::lengthFor(c.list), c.expected) << c.list.size();
}

TEST(NoteLists, SameNotesHasNoTolerance)
{
    const NoteList a{ { 0.0, 1.0, 60, 0.8f }, { 1.0, 0.5, 62, 0.5f } };
    EXPECT_TRUE(notes::sameNotes(a, a));
    EXPECT_TRUE(notes::sameNotes(notes::emptyNotes, {}));

    auto moved = a;
    moved[1].start += 1e-12;
    auto louder = a;
    louder[0].vel = 0.81f;
    auto shorter = a;
    shorter.pop_back();
    auto swapped = NoteList{ a[1], a[0] };
    for (const auto& other : { moved, louder, shorter, swapped })
        EXPECT_FALSE(notes::sameNotes(a, other));
}

TEST(NoteLists, KeyRowsAndLabelsFoldNegativePitches)
{
    struct Case
    {
        int pitch;
        bool black;
        const char* label;
    };
    const Case cases[] = {
        { 60, false, "C5" },   { 61, true, "C#5" },   { 0, false, "C0" },  { -1, false, "B-1" },  { -2, true, "A#-1" },
        { -12, false, "C-1" }, { -13, false, "B-2" }, { 70, true, "A#5" }, { 127, false, "G10" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(notes::keyRowStyle(c.pitch), c.black) << c.pitch;
        EXPECT_EQ(notes::pitchLabel(c.pitch), juce::String(c.label)) << c.pitch;
    }
}

TEST(Patterns, NewPatternIsSixteenBeatsAndMakePatternKeepsItsInput)
{
    EXPECT_EQ(corvel::Pattern{}.lengthBeats, 16.0);
    const auto p = corvel::makePattern({ { 1.0, 0.5, 3, 0.7f } }, 8.0);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->lengthBeats, 8.0);
    EXPECT_TRUE(notes::sameNotes(p->notes, { { 1.0, 0.5, 3, 0.7f } }));
}
