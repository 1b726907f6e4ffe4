#include "corvel/library/Brief.h"

#include <gtest/gtest.h>

using namespace corvel::library;

namespace
{
std::string joined(const std::vector<std::string>& words)
{
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : ",") + w;
    return out;
}

// A Target in one line, so that each case states everything it expects.
std::string describe(const Target& t)
{
    std::string out;
    auto add = [&out](const char* name, const std::string& value) {
        out += (out.empty() ? "" : " ") + std::string(name) + "=" + value;
    };
    if (t.bpm)
        add("bpm", std::to_string(*t.bpm));
    if (t.genre)
        add("genre", *t.genre);
    if (t.genre2)
        add("genre2", *t.genre2);
    if (t.root)
        add("root", *t.root);
    if (t.scale)
        add("scale", *t.scale);
    if (! t.styleTags.empty())
        add("tags", joined(t.styleTags));
    if (! t.styleWords.empty())
        add("words", joined(t.styleWords));
    if (t.folder)
        add("folder", t.folder->first);
    return out;
}

UserWord concept(const char* name, std::optional<std::string> genre, std::optional<std::string> genre2,
                 std::vector<std::string> style, std::optional<int32_t> low, std::optional<int32_t> high,
                 std::vector<std::string> aliases = {})
{
    UserWord w;
    w.name = name;
    w.genre = std::move(genre);
    w.genre2 = std::move(genre2);
    w.style = std::move(style);
    w.bpmLow = low;
    w.bpmHigh = high;
    w.aliases = std::move(aliases);
    return w;
}
} // namespace

TEST(Brief, CaseTable)
{
    UserVocab vocab;
    ASSERT_EQ(vocab.addWord(concept("festival", std::string("house"), {}, {}, 126, 130)), "");
    ASSERT_EQ(vocab.addWord(concept("sleepy", {}, {}, {}, {}, 90)), "");
    ASSERT_EQ(vocab.addWord(concept("clubby", {}, std::string("house"), {}, {}, {})), "");
    ASSERT_EQ(vocab.addWord(concept("neon", {}, std::string("disco"), { "bright", "synth" }, {}, {})), "");
    ASSERT_EQ(vocab.addWord(concept("darkwave", std::string("rock"), {}, { "dark", "cold" }, {}, {}, { "coldwave" })),
              "");

    const std::pair<const char*, const char*> cases[] = {
        { "", "" },
        { "the a of just something", "" },
        { "dark triphop for a rainy night", "tags=dark words=triphop,rainy,night" },
        { "dark disco with a bass that leads", "genre=disco tags=dark words=bass,leads" },
        { "house techno trance 124 bpm", "bpm=124 genre=house genre2=techno words=trance" },
        { "lofi hip hop beat in Am", "genre=lo-fi root=A scale=minor words=hip,hop,am" },
        { "deep house 122 in C minor", "bpm=122 genre=house root=C scale=minor tags=deep" },
        { "house house Dark dark", "genre=house tags=dark words=house" },
        { "festival banger", "bpm=128 genre=house words=banger" },
        { "sleepy beat", "bpm=90" },
        { "sleepy beat at 70 bpm", "bpm=70" },
        { "house clubby", "genre=house" },
        { "clubby jam", "genre2=house words=jam" },
        { "neon techno", "genre=techno genre2=disco tags=bright,synth" },
        { "Dark Wave heavy", "genre=rock tags=dark,heavy,cold" },
        { "some cold wave", "genre=rock tags=cold,dark" },
    };
    for (const auto& [brief, expected] : cases)
        EXPECT_EQ(describe(parseTarget(brief, vocab)), expected) << brief;

    EXPECT_EQ(describe(parseBriefWords("festival banger")), "words=festival,banger");
    EXPECT_TRUE(isBriefStopWord("please"));
    EXPECT_FALSE(isBriefStopWord("Please"));
}
