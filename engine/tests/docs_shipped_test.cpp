#include "corvel/library/BuiltInDocs.h"
#include "corvel/library/FencedBlocks.h"
#include "corvel/library/Form.h"

#include <gtest/gtest.h>

#include <set>

using namespace corvel::library;

namespace
{
size_t countOf(std::string_view text, std::string_view what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

/** Every "{name}" of lower-case letters and underscores: the placeholders, not JSON braces. */
std::set<std::string> placeholdersOf(std::string_view text)
{
    std::set<std::string> names;
    for (size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', open + 1))
    {
        size_t end = open + 1;
        while (end < text.size() && ((text[end] >= 'a' && text[end] <= 'z') || text[end] == '_'))
            ++end;
        if (end > open + 1 && end < text.size() && text[end] == '}')
            names.emplace(text.substr(open + 1, end - open - 1));
    }
    return names;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
} // namespace

TEST(ShippedSheets, SheetBlocks)
{
    struct Case
    {
        const char* sheet;
        const char* genre;
        const char* appGenre;
        int tempo;
        int swing;
    };
    const Case cases[] = {
        { "disco", "disco", "disco", 120, 53 }, { "drum-and-bass", "drum-and-bass", "drum-and-bass", 174, 50 },
        { "funk", "funk", "funk", 105, 57 },    { "hip-hop", "hip-hop", "hip-hop", 90, 58 },
        { "house", "house", "house", 124, 56 }, { "hyperpop", "hyperpop", "pop", 150, 50 },
        { "lo-fi", "lo-fi", "lo-fi", 82, 60 },  { "psychedelic", "psychedelic", "trance", 142, 50 },
        { "rock", "rock", "rock", 120, 50 },    { "techno", "techno", "techno", 132, 50 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sheet);
        const std::string_view text = genreSheet(c.sheet);
        const SheetBlock block = parseSheetBlock(text);
        EXPECT_EQ(block.genre, c.genre);
        EXPECT_EQ(block.appGenre, c.appGenre);
        EXPECT_EQ(block.tempo, c.tempo);
        EXPECT_EQ(block.swing, c.swing);
        EXPECT_FALSE(block.scale.empty());
        EXPECT_EQ(countOf(text, "```sheet"), 1u);
        EXPECT_EQ(countOf(text, "```form"), 1u);
    }
}

TEST(ShippedSheets, FormsRenderToTheirBlocks)
{
    // The rendered form is the normal form of each block: any dropped piece would be missing here.
    const std::pair<const char*, const char*> cases[] = {
        { "disco", "sections: intro 8, verse 16, build-up 8, chorus 16, post-chorus 8, bridge 16\n"
                   "order: intro, verse, build-up, chorus, verse, build-up, chorus, bridge, chorus, post-chorus\n"
                   "names: build-up=pre-chorus, bridge=breakdown\n"
                   "transitions: intro→verse fill, verse→build-up fill, build-up→chorus fill, chorus→verse fill, "
                   "chorus→bridge cut, bridge→chorus fill, chorus→post-chorus crash" },
        { "drum-and-bass",
          "sections: intro 16, build-up 8, chorus 16, post-chorus 16, bridge 16\n"
          "order: intro, build-up, chorus, post-chorus, bridge, build-up, chorus, post-chorus\n"
          "names: build-up=build, chorus=drop, post-chorus=switch, bridge=breakdown\n"
          "transitions: intro→build-up fill, build-up→chorus cut, chorus→post-chorus fill, post-chorus→bridge cut, "
          "bridge→build-up fill" },
        { "funk", "sections: intro 4, verse 16, build-up 4, chorus 8, post-chorus 8, bridge 8\n"
                  "order: intro, verse, build-up, chorus, verse, build-up, chorus, post-chorus, bridge, chorus\n"
                  "names: post-chorus=breakdown\n"
                  "transitions: intro→verse fill, build-up→chorus fill, chorus→verse fill, chorus→post-chorus cut, "
                  "post-chorus→bridge fill, bridge→chorus crash" },
        { "hip-hop",
          "sections: intro 4, verse 16, build-up 4, chorus 8, post-chorus 4, bridge 8\n"
          "order: intro, verse, build-up, chorus, post-chorus, verse, build-up, chorus, bridge, chorus\n"
          "names: chorus=hook\n"
          "transitions: intro→verse fill, build-up→chorus cut, chorus→post-chorus fill, post-chorus→verse fill, "
          "chorus→bridge cut, bridge→chorus fill" },
        { "house", "sections: intro 16, verse 16, build-up 8, chorus 16, post-chorus 8, bridge 16\n"
                   "order: intro, verse, build-up, chorus, post-chorus, bridge, build-up, chorus, post-chorus\n"
                   "names: build-up=build, chorus=drop, bridge=breakdown\n"
                   "transitions: intro→verse crash, verse→build-up fill, build-up→chorus cut, chorus→post-chorus fill, "
                   "post-chorus→bridge cut, bridge→build-up fill" },
        { "hyperpop",
          "sections: intro 4, verse 8, build-up 4, chorus 8, post-chorus 8, bridge 8\n"
          "order: intro, verse, build-up, chorus, post-chorus, verse, build-up, chorus, post-chorus, bridge, chorus, "
          "post-chorus\n"
          "names: build-up=pre-chorus, post-chorus=drop\n"
          "transitions: intro→verse cut, verse→build-up fill, build-up→chorus cut, chorus→post-chorus crash, "
          "post-chorus→verse cut, chorus→bridge cut, bridge→chorus fill" },
        { "lo-fi",
          "sections: intro 4, verse 8, chorus 8, bridge 4\n"
          "order: intro, verse, chorus, verse, chorus, bridge, chorus\n"
          "names: chorus=hook, bridge=switch\n"
          "transitions: intro→verse fill, verse→chorus fill, chorus→verse cut, chorus→bridge cut, bridge→chorus fill" },
        { "psychedelic",
          "sections: intro 16, build-up 8, chorus 16, post-chorus 16, bridge 16\n"
          "order: intro, build-up, chorus, post-chorus, bridge, build-up, chorus, post-chorus\n"
          "names: build-up=build, chorus=drop, post-chorus=groove, bridge=breakdown\n"
          "transitions: intro→build-up crash, build-up→chorus cut, chorus→post-chorus fill, post-chorus→bridge cut, "
          "bridge→build-up fill" },
        { "rock", "sections: intro 4, verse 16, build-up 8, chorus 16, post-chorus 4, bridge 8\n"
                  "order: intro, verse, build-up, chorus, verse, build-up, chorus, bridge, chorus, post-chorus\n"
                  "names: build-up=pre-chorus\n"
                  "transitions: intro→verse crash, verse→build-up fill, build-up→chorus fill, chorus→verse fill, "
                  "chorus→bridge cut, bridge→chorus fill, chorus→post-chorus crash" },
        { "techno",
          "sections: intro 16, build-up 8, chorus 16, post-chorus 16, bridge 16\n"
          "order: intro, build-up, chorus, post-chorus, bridge, build-up, chorus, post-chorus\n"
          "names: build-up=build, chorus=drop, post-chorus=groove, bridge=break\n"
          "transitions: intro→build-up crash, build-up→chorus cut, chorus→post-chorus fill, post-chorus→bridge cut, "
          "bridge→build-up fill" },
    };
    for (const auto& [sheet, rendered] : cases)
        EXPECT_EQ(formatFormBlock(parseFormBlock(genreSheet(sheet))), rendered) << sheet;
}

TEST(ShippedSheets, DiscoForm)
{
    const Form form = parseFormBlock(genreSheet("disco"));
    const std::vector<FormSection> sections
        = { { 0, 8, "" }, { 1, 16, "" }, { 2, 8, "pre-chorus" }, { 3, 16, "" }, { 4, 8, "" }, { 5, 16, "breakdown" } };
    EXPECT_EQ(form.sections, sections);
    EXPECT_EQ(form.order, (std::vector<int>{ 0, 1, 2, 3, 1, 2, 3, 5, 3, 4 }));
    ASSERT_EQ(form.transitions.size(), 7u);
    EXPECT_EQ(form.transitions.back(), (FormTransition{ 3, 4, kSeamCrash }));
    EXPECT_EQ(form.transition(3, 5), kSeamCut);
    EXPECT_EQ(form.sectionName(5), "breakdown");
    EXPECT_EQ(form.barsFor(5), 16);
}

TEST(ShippedRoles, BodyOpensWithTheRolePhraseThenRulesAndTools)
{
    const std::pair<const char*, const char*> cases[] = {
        { "bass", "the BASS PLAYER — 808s and basses; you hold the low end down and lock to the kick" },
        { "chords", "the CHORDS PLAYER — keys_piano (single-note samples: you voice real chords on them), chords "
                    "(chord samples: one root per change), and the pads that follow the progression; you voice the "
                    "harmony and set the bed" },
        { "drums", "the DRUM PROGRAMMER — kick, snare, claps, hats, shakers, cymbals, toms, percussion, and the "
                   "drum-loop and top-loop crates; you build the groove everyone else stands on" },
        { "melody", "the LEAD WRITER — leads (single-note samples: a line, one note at a time), vocals, and the fx "
                    "that shape energy; you carry the tune the listener leaves humming" },
        { "other", "the ATMOSPHERE PLAYER — ambient pads, textures, drones, and any strip the producer sends you "
                   "that is not the tune; you fill the room without taking a seat" },
    };
    for (const auto& [role, phrase] : cases)
    {
        SCOPED_TRACE(role);
        const std::string body = promptBody(roleFile(role));
        const size_t lineEnd = body.find("\r\n");
        EXPECT_EQ(body.substr(0, lineEnd), phrase);
        const std::string rest = body.substr(lineEnd + 2);
        EXPECT_TRUE(startsWith(rest, "\r\nRULES.")) << rest;
        EXPECT_NE(rest.find("\r\n\r\nTOOLS."), std::string::npos);
    }
}

TEST(ShippedPrompts, BodiesHoldExactlyTheFilledPlaceholders)
{
    const std::string producer = promptBody(findDoc("prompts/producer.md"));
    const std::string writer = promptBody(findDoc("prompts/writer.md"));
    EXPECT_EQ(placeholdersOf(producer), (std::set<std::string>{ "max_slot_style", "instruments", "own_instruments",
                                                                "genres", "styles", "own_words", "scales" }));
    EXPECT_EQ(placeholdersOf(writer), (std::set<std::string>{ "role", "role_rules", "octave_policy", "max_style",
                                                              "styles", "own_words", "genre_sheet" }));

    // Nothing above the rule reaches the model.
    EXPECT_TRUE(startsWith(producer, "You are the executive producer of a small production team working inside "
                                     "a groovebox: eight"));
    const std::string filled = fillTemplate(writer, { { "role", "the BASS PLAYER" } });
    EXPECT_TRUE(startsWith(filled, "You are the BASS PLAYER, in a production team building one loop-length idea "
                                   "on a groovebox."));
    EXPECT_TRUE(filled.size() >= 13 && filled.substr(filled.size() - 13) == "{genre_sheet}");
}

TEST(ShippedPrompts, ProducerListsEveryGenreSheet)
{
    const std::string producer = promptBody(findDoc("prompts/producer.md"));
    const size_t heading = producer.find("THE GENRE SHEET IS THE STYLE GUIDE.");
    ASSERT_NE(heading, std::string::npos);
    const size_t open = producer.find('[', heading);
    const size_t close = producer.find(']', open);
    ASSERT_NE(close, std::string::npos);
    EXPECT_EQ(producer.substr(open, close + 1 - open),
              "[house, techno, hip-hop, disco, funk, rock, drum-and-bass, hyperpop, lo-fi, psychedelic]");

    std::set<std::string> listed;
    std::string_view list = std::string_view(producer).substr(open + 1, close - open - 1);
    for (size_t comma; ! list.empty(); list = comma == std::string_view::npos ? "" : list.substr(comma + 2))
    {
        comma = list.find(", ");
        listed.emplace(list.substr(0, comma));
    }
    const std::vector<std::string> names = genreSheetNames();
    EXPECT_EQ(listed, std::set<std::string>(names.begin(), names.end()));
}
