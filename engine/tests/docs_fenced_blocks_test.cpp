#include "corvel/library/FencedBlocks.h"

#include <gtest/gtest.h>

using namespace corvel::library;

namespace
{
using Entries = std::vector<std::pair<std::string, std::string>>;
}

TEST(FencedBlocks, ReadsSheetAndPatternBlocksOnly)
{
    const std::string text = "# Sheet\r\n"
                             "```sheet   \r\n"
                             "genre: disco\r\n"
                             "# a comment: skipped\r\n"
                             "\r\n"
                             "no colon here\r\n"
                             "  Tempo :  120  \r\n"
                             "```\r\n"
                             "```form\r\nsections: intro 8\r\n```\r\n"
                             "```Pattern\r\nname: capital\r\n```\r\n"
                             "```patterns\r\nname: plural\r\n```\r\n"
                             "```pattern\n"
                             "name: one\n"
                             "chords: 0:M7 - - - 5:M7\n"
                             "name: again\n"
                             "```";
    const std::vector<FencedBlock> blocks = parseFencedBlocks(text);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].kind, "sheet");
    EXPECT_EQ(blocks[0].entries, (Entries{ { "genre", "disco" }, { "Tempo", "120" } }));
    EXPECT_EQ(blocks[1].kind, "pattern");
    EXPECT_EQ(blocks[1].entries, (Entries{ { "name", "one" }, { "chords", "0:M7 - - - 5:M7" }, { "name", "again" } }));
}

TEST(FencedBlocks, UnclosedFenceDropsTheRest)
{
    const std::string text = "```pattern\nname: kept\n```\n"
                             "```pattern\nname: open\n"
                             "more: lines\n";
    const std::vector<FencedBlock> blocks = parseFencedBlocks(text);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].entries, (Entries{ { "name", "kept" } }));

    EXPECT_TRUE(parseFencedBlocks("text ```pattern").empty()); // a fence with no line end
    EXPECT_TRUE(parseFencedBlocks("").empty());
    EXPECT_TRUE(parseFencedBlocks("``").empty());
}

TEST(FencedBlocks, IntValueUsesTheFirstEntryOfAKey)
{
    const FencedBlock block{ "pattern",
                             { { "bars", "2 bars" },
                               { "bars", "4" },
                               { "swing", "" },
                               { "swing", "55" },
                               { "tempo", "fast" },
                               { "neg", " -3x" },
                               { "plus", "+7" },
                               { "huge", "99999999999999" } } };
    EXPECT_EQ(block.intValue("bars"), 2);
    EXPECT_EQ(block.intValue("swing"), std::nullopt); // the empty first entry decides
    EXPECT_EQ(block.intValue("tempo"), std::nullopt);
    EXPECT_EQ(block.intValue("neg"), -3);
    EXPECT_EQ(block.intValue("plus"), 7);
    EXPECT_EQ(block.intValue("huge"), 2147483647);
    EXPECT_EQ(block.intValue("missing"), std::nullopt);
}

TEST(SheetBlock, ReadsTheFirstSheetBlock)
{
    const std::string sheet = "```sheet\r\n"
                              "genre: hip-hop\r\n"
                              "app_genre: hip-hop (trap patterns map to trap)\r\n"
                              "tempo: 90\r\n"
                              "swing: 58\r\n"
                              "scale: minor pentatonic; dorian: ninths\r\n"
                              "genre: second\r\n"
                              "```\r\n"
                              "```sheet\r\ngenre: ignored\r\ntempo: 200\r\n```\r\n";
    const SheetBlock block = parseSheetBlock(sheet);
    EXPECT_EQ(block.genre, "hip-hop");
    EXPECT_EQ(block.appGenre, "hip-hop");
    EXPECT_EQ(block.scale, "minor pentatonic; dorian: ninths");
    EXPECT_EQ(block.tempo, 90);
    EXPECT_EQ(block.swing, 58);
}

TEST(SheetBlock, DefaultsWhereTheBlockSaysNothingUsable)
{
    struct Case
    {
        const char* name;
        std::string text;
        int tempo;
        int swing;
    };
    const Case cases[] = {
        { "no sheet block", "```pattern\ntempo: 120\n```\n", 0, 50 },
        { "tempo begins with a letter", "```sheet\ntempo: about 120\nswing: 56\n```\n", 0, 56 },
        { "empty values", "```sheet\ntempo:\nswing:\n```\n", 0, 50 },
        { "empty text", "", 0, 50 },
    };
    for (const Case& c : cases)
    {
        const SheetBlock block = parseSheetBlock(c.text);
        EXPECT_EQ(block.tempo, c.tempo) << c.name;
        EXPECT_EQ(block.swing, c.swing) << c.name;
        EXPECT_EQ(block.genre, "") << c.name;
        EXPECT_EQ(block.appGenre, "") << c.name;
    }
}

TEST(SheetPatterns, ReadsEveryPatternBlock)
{
    const std::string sheet = "```sheet\ngenre: x\n```\n"
                              "```pattern\r\n"
                              "name: classic disco\r\n"
                              "instrument: drums\r\n"
                              "bars: 1\r\n"
                              "kick:  x...x...x...x...\r\n"
                              "snare: ....x.......x...\r\n"
                              "chat:  x.x.x.x.x.x.x.x.\r\n"
                              "ohat:  ..x...x...x...x.\r\n"
                              "```\r\n"
                              "```pattern\n"
                              "name: trap half time\nname: renamed\ninstrument: drums\n"
                              "bars: 2\ntempo: 140\nswing: 50\nswing: 60\nbars: 4\n"
                              "kick: x...|x...\nkick: ....|....\n```\n"
                              "```pattern\nname: wordy\nbars: two\n```\n"
                              "```pattern\nname: zero\nbars: 0\n```\n"
                              "```pattern\nname: negative\nbars: -2\n```\n"
                              "```pattern\nname: none\n```\n";
    const std::vector<SheetPattern> patterns = parseSheetPatterns(sheet);
    ASSERT_EQ(patterns.size(), 6u);

    EXPECT_EQ(patterns[0].name, "classic disco");
    EXPECT_EQ(patterns[0].instrument, "drums");
    EXPECT_EQ(patterns[0].bars, 1);
    EXPECT_EQ(patterns[0].swing, std::nullopt);
    EXPECT_EQ(patterns[0].tempo, std::nullopt);
    EXPECT_EQ(patterns[0].lanes, (Entries{ { "kick", "x...x...x...x..." },
                                           { "snare", "....x.......x..." },
                                           { "chat", "x.x.x.x.x.x.x.x." },
                                           { "ohat", "..x...x...x...x." } }));

    EXPECT_EQ(patterns[1].name, "renamed");
    EXPECT_EQ(patterns[1].bars, 2);
    EXPECT_EQ(patterns[1].tempo, 140);
    EXPECT_EQ(patterns[1].swing, 50);
    EXPECT_EQ(patterns[1].lanes, (Entries{ { "kick", "x...|x..." }, { "kick", "....|...." } }));

    const std::pair<const char*, int> bars[] = { { "wordy", 1 }, { "zero", 0 }, { "negative", -2 }, { "none", 1 } };
    for (size_t i = 0; i < std::size(bars); ++i)
    {
        EXPECT_EQ(patterns[i + 2].name, bars[i].first);
        EXPECT_EQ(patterns[i + 2].bars, bars[i].second) << bars[i].first;
    }
}
