#include "corvel/library/PartNotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace corvel;
using namespace corvel::library;

namespace
{
constexpr int kKick = 0, kBass = 11, kKeys = 12, kChords = 13;

Note note(double start, double len, int semi, float vel = 0.8f) { return Note{ start, len, semi, vel }; }
} // namespace

TEST(PartNotes, FoldBars)
{
    const std::pair<int, int> cases[] = { { -4, 1 }, { 0, 1 }, { 1, 1 }, { 2, 2 },  { 3, 2 },
                                          { 4, 4 },  { 7, 4 }, { 8, 8 }, { 16, 8 }, { 1000000, 8 } };
    for (const auto& [bars, folded] : cases)
        EXPECT_EQ(foldBars(bars), folded) << bars;
}

TEST(PartNotes, PitchesFoldIntoTheOctaveAboveTheKeyRoot)
{
    struct Case
    {
        int instrument, root, semi, played;
    };
    const Case cases[] = {
        { kBass, 9, 0, -3 },                            // A: the root offset is the root minus 12
        { kBass, 9, 12, -3 },                           // a written octave plays as the root
        { kBass, 9, 7, 4 },        { kBass, 9, -5, 4 }, // minus 5 plays as the fifth above
        { kBass, 2, 11, 13 },                           // D: offset +2
        { kBass, 6, 0, 6 },                             // F# is the last root kept above C
        { kBass, 7, 0, -5 },                            // G is the first taken below
        { kBass, -1, 15, 3 },                           // no key root: 0 to 11
        { kBass, 12, 15, 3 },                           // a root outside 0..11 counts as none
        { kBass, 0, -1000001, 7 }, { kKick, 9, 7, 0 },  // drums always play at 0
        { -1, 9, 7, 0 },
    };
    for (const Case& c : cases)
    {
        const NoteList out = sanitisePart({ note(0, 0.25, c.semi) }, c.instrument, 1, c.root);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].semi, c.played) << "instrument " << c.instrument << " root " << c.root << " semi " << c.semi;
    }
}

TEST(PartNotes, TimesLengthsAndVelocitiesAreClampedAndOrdered)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const NoteList in = {
        note(3.0, 0.25, 0, 1.5f),
        note(-0.25, 1, 0),
        note(8.0, 1, 0), // past a two-bar part
        note(nan, 1, 0),
        note(1.0, 0, 0, -1),
        note(2.0, 40, 0),
        note(0.5, nan, 0),
        note(7.9, 1, 0, std::numeric_limits<float>::quiet_NaN()),
    };
    const NoteList out = sanitisePart(in, kKick, 2, -1);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_EQ(out[0].start, 0.5);
    EXPECT_EQ(out[0].len, 0.25); // an unreadable length becomes a step
    EXPECT_EQ(out[1].start, 1.0);
    EXPECT_EQ(out[1].len, kShortestNoteBeats);
    EXPECT_EQ(out[1].vel, 0.0f);
    EXPECT_EQ(out[2].len, 8.0); // never longer than the part, but may run past its end
    EXPECT_EQ(out[3].start, 3.0);
    EXPECT_EQ(out[3].vel, 1.0f);
    EXPECT_EQ(out[4].start, 7.9);
    EXPECT_EQ(out[4].vel, 0.8f);
}

TEST(PartNotes, ChordSampleKeepsTheLowestNotePerOnset)
{
    const NoteList in
        = { note(1.0, 1, 7), note(0.0, 1, 4), note(0.0, 1, 0), note(0.01, 1, -2), note(1.0, 1, 3), note(2.0, 1, 5) };
    const NoteList chords = sanitisePart(in, kChords, 1, 0);
    ASSERT_EQ(chords.size(), 3u);
    EXPECT_EQ(chords[0].start, 0.01); // within the stack window of 0 and lower, so it replaces it
    EXPECT_EQ(chords[0].semi, 10);    // -2 folded
    EXPECT_EQ(chords[1].semi, 3);
    EXPECT_EQ(chords[2].semi, 5);
    EXPECT_EQ(sanitisePart(in, kKeys, 1, 0).size(), in.size()); // a keys strip keeps its stacks
}

TEST(PartNotes, CapsAPartAt256Notes)
{
    NoteList in;
    for (int i = 0; i < 300; ++i)
        in.push_back(note(i * 0.1, 0.1, 0));
    const NoteList out = sanitisePart(in, kKick, 8, -1);
    ASSERT_EQ(out.size(), size_t(kMaxPartNotes));
    EXPECT_EQ(out.back().start, 255 * 0.1);
}

TEST(PartNotes, StrumRollsEachStackFromTheLowestNote)
{
    NoteList notes
        = { note(1.0, 0.25, 7), note(1.0, 0.25, 0), note(1.0, 0.25, 4), note(3.0, 0.02, 5), note(3.0, 0.02, 2) };
    strumStacks(notes, kStrumOffsetBeats);
    ASSERT_EQ(notes.size(), 5u);
    const double starts[] = { 1.0, 1.035, 1.07, 3.0, 3.035 };
    const int pitches[] = { 0, 4, 7, 2, 5 };
    const double lengths[] = { 0.25, 0.215, 0.18, 0.02, kShortestNoteBeats };
    for (size_t i = 0; i < notes.size(); ++i)
    {
        EXPECT_NEAR(notes[i].start, starts[i], 1e-9) << i;
        EXPECT_EQ(notes[i].semi, pitches[i]) << i;
        EXPECT_NEAR(notes[i].len, lengths[i], 1e-9) << i;
    }

    const NoteList single = { note(0, 1, 0) };
    for (const double offset : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
    {
        NoteList stack = { note(0, 1, 4), note(0, 1, 0) };
        strumStacks(stack, offset);
        EXPECT_EQ(stack[0].semi, 4) << offset; // untouched, not even reordered
    }
    NoteList one = single;
    strumStacks(one, kStrumOffsetBeats);
    EXPECT_EQ(one[0].start, 0.0);
}

TEST(PartNotes, StackedNotesAreFoundAnywhereInTheList)
{
    EXPECT_TRUE(hasStackedNotes({ note(0, 1, 0), note(2, 1, 0), note(0.01, 1, 4) }));
    EXPECT_FALSE(hasStackedNotes({ note(0, 1, 0), note(kStackWindowBeats, 1, 4), note(2, 1, 0) }));
    EXPECT_FALSE(hasStackedNotes({}));
    EXPECT_FALSE(hasStackedNotes({ note(std::nan(""), 1, 0), note(std::nan(""), 1, 0) }));
}
