#include "corvel/library/Fill.h"

#include <gtest/gtest.h>

using namespace corvel;
using namespace corvel::library;

TEST(Fill, ButtonNames)
{
    const std::pair<const char*, const char*> cases[] = {
        { "fill — snare roll into the chorus", "SNARE ROLL" },
        { "fill — tom run", "TOM RUN" },
        { "fill — the cut, last two beats out", "THE CUT" },
        { "fill — crash on the one", "CRASH" },
        { "fill — the breakdown roll", "THE" },
        { "", "FILL" },
        { "  \t ", "FILL" },
        { "fill —", "FILL" },
        { "abcdefghijklmnopqrst", "ABCDEFGHIJKL" },
        { "Crash in, then the drop", "CRASH" },
        { "Drop out into the chorus", "DROP OUT" },
        { "\tkick out \r", "KICK OUT" },
        { "a — b — c", "B — C" },
        { "into the", "INTO THE" },      // short enough: small words only go when a label is cut
        { "the of and into it", "THE" }, // cut to "THE OF AND", then small words go while a blank is left
        { "ÉÉÉÉÉÉÉÉ", "ÉÉÉÉÉÉ" },        // 16 bytes: never cut inside a character
    };
    for (const auto& [name, label] : cases)
        EXPECT_EQ(fillButtonName(name), label) << '"' << name << '"';
}

TEST(Fill, DrumVoiceWords)
{
    const std::pair<const char*, int> cases[] = {
        { "kick", 0 },    { "tom", 1 },    { "htom", 1 }, { "snare", 2 },  { "rim", 2 },    { "clap", 3 },
        { "perc", 4 },    { "chat", 5 },   { "ohat", 5 }, { "shaker", 6 }, { "crash", 7 },  { "ride", 7 },
        { " Kick\r", 0 }, { "notes", -1 }, { "hat", -1 }, { "", -1 },      { "kicks", -1 },
    };
    for (const auto& [word, instrument] : cases)
        EXPECT_EQ(drumVoiceInstrument(word), instrument) << '"' << word << '"';
}

TEST(Fill, GridsStayInsideTheirBar)
{
    struct Case
    {
        const char* name;
        const char* grid;
        int instrument;
        size_t count;
        double lastEnd;
    };
    const Case cases[] = {
        { "two bars of kick keep the first", "x...x...x...x...|x...x...x...x...", 0, 4, 3.25 },
        { "a held note ends at the bar line", ". . . . . . . . . . . . 0 - - - | - - - - - - - - - - - - - - - -", 11,
          1, 4.0 },
        { "pitched tokens on a drum strip", "0 . . . 0 . . . 0 . . . 0 . 0 .", 2, 5, 3.75 },
        { "twenty drum steps keep what they read", "x...x...x...x...x...", 0, 4, 3.25 },
        { "a lane on a bass strip", "x.......x.......", 11, 2, 2.25 },
    };
    for (const Case& c : cases)
    {
        const NoteList notes = parseFillGrid(c.grid, c.instrument, -1);
        ASSERT_EQ(notes.size(), c.count) << c.name;
        EXPECT_EQ(notes.back().start + notes.back().len, c.lastEnd) << c.name;
    }
    const NoteList bass = parseFillGrid("12 . 7 . . . . . . . . . . . . .", 11, 9);
    ASSERT_EQ(bass.size(), 2u);
    EXPECT_EQ(bass[0].semi, -3); // folded above A's offset
    EXPECT_EQ(bass[1].semi, 4);
}

TEST(Fill, SheetFillsGoToTheBandsDrumStrips)
{
    const std::string sheet
        = "```pattern\nname: classic\ninstrument: drums\nbars: 1\nkick: x...x...x...x...\n```\n"
          "```pattern\nname: fill — snare roll into the chorus\ninstrument: drums\nbars: 1\n"
          "snare: ........xxxxXXXX\nhtom: ....x...........\nchat: x.x.x.x.........\n```\n"
          "```pattern\nname: Fill — tom run\ninstrument: drums\nbars: 1\n"
          "tom: ........x.x.....\nhtom: ............xxxx\n```\n"
          "```pattern\nname: fill — bass run\ninstrument: bass\nbars: 1\n"
          "notes: 12 . 10 . 7 . 5 . 3 . 2 . 0 . . .\n```\n"
          "```pattern\nname: fill — kick out\ninstrument: drums\nbars: 1\nsnare: ....x.......x...\n```\n";
    const int band[8] = { 2, -1, 5, 1, -1, -1, -1, 11 }; // snare, hihat, toms and a bass strip
    const std::vector<Fill> fills = sheetFills(sheet, band, 6);
    ASSERT_EQ(fills.size(), 3u); // the bass fill gives no drum strip a note
    EXPECT_EQ(fills[0].name, "SNARE ROLL");
    EXPECT_EQ(fills[0].notes[0].size(), 8u);
    EXPECT_EQ(fills[0].notes[2].size(), 4u);
    EXPECT_EQ(fills[0].notes[3].size(), 1u); // htom is a toms row
    EXPECT_EQ(fills[1].name, "TOM RUN");
    EXPECT_EQ(fills[1].notes[3].size(), 2u); // the first of tom and htom wins the one toms strip
    EXPECT_EQ(fills[2].name, "KICK OUT");

    EXPECT_EQ(sheetFills(sheet, band, 2).size(), 2u);
    EXPECT_TRUE(sheetFills(sheet, band, 0).empty());
    const int noDrums[8] = { -1, -1, -1, -1, -1, -1, 11, 13 };
    EXPECT_TRUE(sheetFills(sheet, noDrums, 6).empty());
}
