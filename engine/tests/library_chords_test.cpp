#include "corvel/library/Chords.h"

#include <gtest/gtest.h>

using namespace corvel::library;

TEST(ChordQualities, EveryNameReadsAndWritesBack)
{
    const auto& table = chordQualities();
    ASSERT_EQ(table.size(), 17u);
    EXPECT_EQ(table.front().name, "M");
    EXPECT_EQ(table.back().name, "m7b5");
    for (const ChordQuality& q : table)
    {
        const auto chord = parseChord("3:" + q.name, 4);
        ASSERT_TRUE(chord) << q.name;
        EXPECT_EQ(chord->quality, q.name);
        EXPECT_EQ(chordText(*chord), "3:" + q.name);
        EXPECT_EQ(chordIntervals(q.name), q.intervals);
    }
    EXPECT_EQ(chordIntervals("m7b5"), (std::vector<int>{ 0, 3, 6, 10 }));
    EXPECT_EQ(chordIntervals("5"), (std::vector<int>{ 0, 7 }));
    for (const char* unknown : { "maj7", "min", "M 7", "", "m7 " })
        EXPECT_TRUE(chordIntervals(unknown).empty()) << '"' << unknown << '"';
}

TEST(ChordTokens, DegreeFormsWithAndWithoutQuality)
{
    struct Case
    {
        const char* token;
        std::optional<Chord> chord;
    };
    const Case cases[] = {
        { "0:m7", Chord{ 0, "m7", 2 } },
        { "8:M7", Chord{ 8, "M7", 2 } },
        { "-2:sus4", Chord{ -2, "sus4", 2 } },
        { "10", Chord{ 10, "", 2 } },
        { "-12", Chord{ -12, "", 2 } },
        { "0:Maj7", Chord{ 0, "", 2 } },
        { "5:maj7", Chord{ 5, "", 2 } },
        { "5:M 7", Chord{ 5, "", 2 } },
        { "7:", Chord{ 7, "", 2 } },
        { " \t3:m\t ", Chord{ 3, "m", 2 } },
        { "9999:dim", Chord{ 9999, "dim", 2 } },
        { "C:m7", std::nullopt },
        { ":m7", std::nullopt },
        { "12345:m", std::nullopt },
        { "10000", std::nullopt },
        { "m7", std::nullopt },
        { "-", std::nullopt },
        { "-:m", std::nullopt },
        { "", std::nullopt },
        { "   \t", std::nullopt },
        { "1 2", std::nullopt },
        { "+3", std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseChord(c.token, 2), c.chord) << '"' << c.token << '"';
}

TEST(ChordTokens, WrittenInDegreeFormAndByName)
{
    struct Case
    {
        Chord chord;
        int root;
        const char* text;
        const char* name;
    };
    const Case cases[] = {
        { { 8, "M7", 4 }, 9, "8:M7", "FM7" },
        { { 0, "m", 4 }, 0, "0:m", "Cm" },
        { { 0, "", 4 }, 7, "0", "G" },
        { { -1, "", 4 }, 0, "-1", "B" },
        { { 14, "", 4 }, 2, "14", "E" },
        { { -2, "sus4", 4 }, 12, "-2:sus4", "-2:sus4" },
        { { 3, "m7b5", 4 }, -1, "3:m7b5", "3:m7b5" },
        { { -25, "dim", 4 }, 11, "-25:dim", "A#dim" },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(chordName(c.chord, c.root), c.name) << c.text;
        EXPECT_EQ(chordText(c.chord), c.text);
    }
}
