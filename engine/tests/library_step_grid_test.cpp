#include "corvel/library/StepGrid.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace corvel;
using namespace corvel::library;

namespace
{
/** "start/len/pitch/vel" per note, blank-separated, so a table row shows the whole result. */
std::string describe(const NoteList& notes)
{
    std::ostringstream out;
    for (const Note& n : notes)
        out << (out.tellp() > 0 ? " " : "") << n.start << '/' << n.len << '/' << n.semi << '/' << n.vel;
    return out.str();
}

std::string repeat(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

struct GridCase
{
    std::string name;
    std::string text;
    std::string notes;
    int bars;
    bool ok;
};
} // namespace

TEST(DrumGrid, StepsBarsAndVelocities)
{
    const std::string bar = "x...x...x...x...";
    const GridCase cases[] = {
        { "four on the floor", bar, "0/0.25/0/0.8 1/0.25/0/0.8 2/0.25/0/0.8 3/0.25/0/0.8", 1, true },
        { "two bars with a bar line", bar + "|" + bar, describe(parseDrumGrid(bar + bar).notes), 2, true },
        { "accent, ghost, rests and blanks", "X-g_ \t\r\n............", "0/0.25/0/1 0.5/0.25/0/0.4", 1, true },
        { "fifteen steps", "x..............", "0/0.25/0/0.8", 1, false },
        { "three bars", repeat("....", 12), "", 3, false },
        { "32 steps", repeat(".", 32), "", 2, true },
        { "empty", "", "", 0, false },
        { "unknown letter takes a step", "xo.x............", "0/0.25/0/0.8 0.75/0.25/0/0.8", 1, false },
        { "sixteen bars", repeat(bar, 16), describe(parseDrumGrid(repeat(bar, 8) + repeat(bar, 8)).notes), 16, false },
    };
    for (const GridCase& c : cases)
    {
        const GridPart part = parseDrumGrid(c.text);
        EXPECT_EQ(describe(part.notes), c.notes) << c.name;
        EXPECT_EQ(part.bars, c.bars) << c.name;
        EXPECT_EQ(part.ok, c.ok) << c.name;
    }
    EXPECT_EQ(parseDrumGrid(bar + "|" + bar).notes.size(), 8u);
}

TEST(MelodicGrid, TokensHoldsAndChords)
{
    const std::string rests12 = repeat(" .", 12);
    const std::string rests15 = repeat(" .", 15);
    const GridCase cases[] = {
        { "hold after a note", "0 - - ." + rests12, "0/0.75/0/0.8", 1, true },
        { "hold after a rest holds nothing", ". - 0 ." + rests12, "0.5/0.25/0/0.8", 1, true },
        { "hold as the first token", "- 7" + repeat(" .", 14), "0.25/0.25/7/0.8", 1, true },
        { "accent and ghost", "0! 12~" + repeat(" .", 14), "0/0.25/0/1 0.25/0.25/12/0.5", 1, true },
        { "spelled stack held", "0+7+10 -" + repeat(" .", 14), "0/0.5/0/0.8 0/0.5/7/0.8 0/0.5/10/0.8", 1, true },
        { "voiced chord", "0:m7" + rests15, "0/0.25/0/0.8 0/0.25/3/0.8 0/0.25/7/0.8 0/0.25/10/0.8", 1, true },
        { "voiced m9 on 5", "5:m9" + rests15, "0/0.25/5/0.8 0/0.25/8/0.8 0/0.25/12/0.8 0/0.25/15/0.8 0/0.25/19/0.8", 1,
          true },
        { "unknown quality plays the root", "0:xyz" + rests15, "0/0.25/0/0.8", 1, false },
        { "five-digit number adds nothing", "12345 7" + repeat(" .", 14), "0.25/0.25/7/0.8", 1, false },
        { "malformed part drops the whole token", "0+x 3" + repeat(" .", 14), "0.25/0.25/3/0.8", 1, false },
        { "empty part drops the token", "0++7 !" + repeat(" .", 14), "", 1, false },
        { "hold after a malformed token holds nothing", "0 q -" + repeat(" .", 13), "0/0.25/0/0.8", 1, false },
        { "negative offset, bar lines ignored", "-5 |" + rests15 + " |", "0/0.25/-5/0.8", 1, true },
        { "two bars", repeat(". ", 31) + "3", "7.75/0.25/3/0.8", 2, true },
        { "four bars", repeat(". ", 64), "", 4, true },
        { "eight bars", repeat(". ", 128), "", 8, true },
        { "sixteen bars", repeat(". ", 256), "", 16, false },
        { "fifteen tokens", repeat(". ", 15), "", 1, false },
        { "forty-eight tokens", repeat(". ", 48), "", 3, false },
        { "empty", " | \r\n", "", 0, false },
    };
    for (const GridCase& c : cases)
    {
        const GridPart part = parseMelodicGrid(c.text, true);
        EXPECT_EQ(describe(part.notes), c.notes) << c.name;
        EXPECT_EQ(part.bars, c.bars) << c.name;
        EXPECT_EQ(part.ok, c.ok) << c.name;
    }
}

TEST(MelodicGrid, WithoutVoicingAChordPlaysItsRoot)
{
    const GridPart part = parseMelodicGrid("0:m7 - 5:m9+12" + repeat(" .", 13), false);
    EXPECT_EQ(describe(part.notes), "0/0.5/0/0.8 0.5/0.25/5/0.8 0.5/0.25/12/0.8");
    EXPECT_TRUE(part.ok);
}
