#include "corvel/library/UserVocab.h"
#include "corvel/library/VocabularyFile.h"

#include <gtest/gtest.h>

using namespace corvel::library;

namespace
{
UserInstrument instrument(const char* name, int parent, std::vector<std::string> aliases = {})
{
    return { name, parent, std::move(aliases) };
}

UserWord word(const char* name, std::optional<std::string> genre, std::vector<std::string> style = {},
              std::optional<int32_t> low = {}, std::optional<int32_t> high = {})
{
    UserWord w;
    w.name = name;
    w.genre = std::move(genre);
    w.style = std::move(style);
    w.bpmLow = low;
    w.bpmHigh = high;
    return w;
}

// A vocabulary with one of each: the names the refusal cases collide with.
UserVocab starter()
{
    UserVocab v;
    EXPECT_EQ(v.addInstrument(instrument("juno", 13, { "alphajuno" })), "");
    EXPECT_EQ(v.addWord(word("festival", std::string("house"), {}, {}, {})), "");
    v.words.back().aliases = { "mainstage" };
    return v;
}

SampleTags rowAt(const char* path)
{
    SampleTags r;
    r.path = path;
    return r;
}
} // namespace

TEST(UserVocab, RefusalsInCheckOrder)
{
    struct Case
    {
        bool isInstrument;
        UserInstrument inst;
        UserWord w;
        const char* message;
    };
    const Case cases[] = {
        { true, instrument("!!!", 11), {}, "a word needs at least one letter or digit" },
        { true, instrument("kick", 0), {}, "that is one of the eighteen instruments" },
        { true, instrument("Keys/Piano", 12), {}, "that is one of the eighteen instruments" },
        { true, instrument("kicks", 0), {}, "the parser already reads that word as an instrument" },
        { true, instrument("guitar", 14), {}, "the parser already reads that word as an instrument" },
        { true, instrument("synthbass", 11), {}, "the parser already reads that word as an instrument" },
        { true, instrument("chord", 13), {}, "the parser already reads that word as an instrument" },
        { true, instrument("dnb", 11), {}, "that is already a genre" },
        { false, {}, word("vinyl", std::string("house")), "that is already a style word" },
        { true, instrument("minor", 11), {}, "that is a mood" },
        { true, instrument("Mainstage", 11), {}, "that word is already yours" },
        { false, {}, word("alpha-juno", std::string("house")), "that word is already yours" },
        { true, instrument("vinyl", -1), {}, "an instrument of yours sits under one of the eighteen" },
        { true, instrument("bigsub", 18), {}, "an instrument of yours sits under one of the eighteen" },
        { false,
          {},
          word("nothing", std::nullopt),
          "a word of yours is made of at least one genre, style word or tempo" },
        { false, {}, word("juno", std::nullopt), "that word is already yours" }, // the name is checked first
        { false,
          {},
          word("zero", std::nullopt, { "xyz" }, 0, -4),
          "a word of yours is made of at least one genre, style word or tempo" },
    };
    for (const auto& c : cases)
    {
        auto v = starter();
        const auto before = v;
        const auto message = c.isInstrument ? v.addInstrument(c.inst) : v.addWord(c.w);
        EXPECT_EQ(message, c.message) << (c.isInstrument ? c.inst.name : c.w.name);
        EXPECT_EQ(v, before) << "a refused entry changes nothing";
    }
    EXPECT_EQ(UserVocab{}.checkName("vinyl", kInstrumentName), "");
    EXPECT_EQ(parserConflict("juno", kConceptWord), nullptr);
}

TEST(UserVocab, AddedEntriesAreCanonical)
{
    UserVocab v;
    EXPECT_EQ(v.addInstrument(instrument("Juno-106", 13, { "Juno 106", "juno106", "kick", "", "juno106", "Alpha" })),
              "");
    EXPECT_EQ(v.instruments[0], instrument("juno106", 13, { "alpha" }));

    EXPECT_EQ(v.addInstrument(instrument("vinyl", 16, { "vinylpad" })), "") << "style words may name instruments";

    auto w = word("Rave", std::string("dnb"), { "Dist", "distorted", "gtr", "xyz" }, 140, 90);
    w.genre2 = "drum-and-bass";
    w.aliases = { "alpha", "raving" };
    EXPECT_EQ(v.addWord(w), "");
    const auto& stored = v.words[0];
    EXPECT_EQ(stored.name, "rave");
    EXPECT_EQ(stored.genre, "drum-and-bass");
    EXPECT_FALSE(stored.genre2) << "the same genre twice";
    EXPECT_EQ(stored.style, (std::vector<std::string>{ "distorted", "guitar" }));
    EXPECT_EQ(stored.bpmLow, 90);
    EXPECT_EQ(stored.bpmHigh, 140);
    EXPECT_EQ(stored.aliases, (std::vector<std::string>{ "raving" }));

    EXPECT_EQ(v.addWord(word("slowish", std::nullopt, {}, 0, 120)), "");
    EXPECT_FALSE(v.words[1].bpmLow);
    EXPECT_EQ(v.words[1].bpmHigh, 120);

    EXPECT_EQ(v.matchInstrument("alpha"), &v.instruments[0]);
    EXPECT_EQ(v.findInstrument("alpha"), nullptr);
    EXPECT_EQ(v.matchWord("raving"), &v.words[0]);
    EXPECT_EQ(v.instrumentsUnder(13).size(), 1u);

    EXPECT_FALSE(v.remove("raving")) << "aliases are not searched";
    EXPECT_TRUE(v.remove("Juno-106"));
    EXPECT_EQ(v.instruments.size(), 1u);
    EXPECT_EQ(v.instruments[0].name, "vinyl");
}

TEST(UserVocab, DescribeAndMatch)
{
    auto festival = word("festival", std::string("house"), { "euphoric", "bright" }, 124, 130);
    festival.genre2 = "techno";
    EXPECT_EQ(festival.describe(), "house + techno + euphoric + bright, 124-130 bpm");
    EXPECT_EQ(word("x", std::string("funk"), {}, 90).describe(), "funk, from 90 bpm");
    EXPECT_EQ(word("x", std::nullopt, {}, std::nullopt, 140).describe(), "up to 140 bpm");
    EXPECT_EQ(word("x", std::string("house"), {}, 120, 128).describe(), "house, 120-128 bpm");

    auto row = [](const char* genre, const char* genre2, const char* style, std::optional<int32_t> bpm) {
        SampleTags r;
        if (genre)
            r.genre.value = genre;
        if (genre2)
            r.genre2.value = genre2;
        if (style)
            r.style.value = style;
        r.bpm.value = bpm;
        return r;
    };
    struct Case
    {
        UserWord w;
        SampleTags r;
        bool matches;
    };
    const Case cases[] = {
        { word("t", std::string("techno")), row("house", "techno", nullptr, {}), true },
        { word("t", std::string("techno")), row("house", nullptr, nullptr, {}), false },
        { word("b", std::nullopt, {}, 120, 128), row(nullptr, nullptr, nullptr, {}), false },
        { word("b", std::nullopt, {}, 120, 128), row(nullptr, nullptr, nullptr, 120), true },
        { word("b", std::nullopt, {}, 120, 128), row(nullptr, nullptr, nullptr, 128), true },
        { word("b", std::nullopt, {}, 120, 128), row(nullptr, nullptr, nullptr, 129), false },
        { word("s", std::nullopt, { "dark", "warm" }), row(nullptr, nullptr, "warm dark wide", {}), true },
        { word("s", std::nullopt, { "dark", "warm" }), row(nullptr, nullptr, "dark", {}), false },
        { word("none", std::nullopt), row("house", nullptr, "dark", 120), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.w.matches(c.r), c.matches) << c.w.describe();
}

TEST(UserVocab, AppliesToRows)
{
    UserVocab v;
    ASSERT_EQ(v.addInstrument(instrument("juno", 13)), "");
    ASSERT_EQ(v.addInstrument(instrument("bigsub", 10)), "");

    auto r = rowAt("Patches/Juno_01.wav");
    EXPECT_TRUE(r.applyUserVocab(v));
    EXPECT_EQ(r.instrument.value, 13);
    EXPECT_EQ(r.instrument.source, TagSource::filename);
    EXPECT_EQ(r.instrument.confidence, 0.85f);
    EXPECT_EQ(r.voicing.value, 1);
    EXPECT_EQ(r.voicing.confidence, 0.85f);
    EXPECT_EQ(r.userInstrument.value, "juno");
    EXPECT_FALSE(r.applyUserVocab(v)) << "applying twice changes nothing more";

    r = rowAt("Juno/Pads/warm.wav");
    EXPECT_TRUE(r.applyUserVocab(v));
    EXPECT_EQ(r.instrument.source, TagSource::folder);
    EXPECT_EQ(r.instrument.confidence, 0.7f);
    EXPECT_EQ(r.userInstrument.source, TagSource::folder);

    r = rowAt("Patches/Juno_01.wav");
    r.instrument.value = 11;
    EXPECT_FALSE(r.applyUserVocab(v)) << "another of the eighteen keeps both fields";
    EXPECT_FALSE(r.userInstrument.value);

    r = rowAt("Bass/Big_Sub_01.wav");
    EXPECT_TRUE(r.applyUserVocab(v));
    EXPECT_EQ(r.userInstrument.value, "bigsub");
    EXPECT_FALSE(r.voicing.value) << "an 808 parent sets no voicing";

    r = rowAt("x.wav");
    EXPECT_FALSE(r.applyUserVocab(UserVocab{}));
    EXPECT_FALSE(rowAt("").applyUserVocab(v));
}

TEST(UserVocab, WordsFillOnlyOpenFields)
{
    UserVocab v;
    auto dreamy = word("nightdrive", std::string("techno"), { "dark", "warm" });
    dreamy.genre2 = "house";
    ASSERT_EQ(v.addWord(dreamy), "");

    auto cleared = rowAt("Loops/NightDrive_01.wav");
    cleared.genre.source = TagSource::user; // the musician cleared the genre
    cleared.genre.confidence = 1.0f;
    cleared.style.value = "dark";
    cleared.style.confidence = 0.6f;
    cleared.style.source = TagSource::ai;
    EXPECT_TRUE(cleared.applyUserVocab(v));
    EXPECT_FALSE(cleared.genre.value);
    EXPECT_EQ(cleared.genre.source, TagSource::user);
    EXPECT_EQ(cleared.genre2.value, "house");
    EXPECT_EQ(cleared.genre2.confidence, 0.85f);
    EXPECT_EQ(cleared.style.value, "dark warm");
    EXPECT_EQ(cleared.style.source, TagSource::ai) << "merged style words keep the field's source";
    EXPECT_EQ(cleared.style.confidence, 0.6f);

    auto sameGenre = rowAt("NightDrive/x.wav");
    sameGenre.genre.value = "house";
    EXPECT_TRUE(sameGenre.applyUserVocab(v));
    EXPECT_EQ(sameGenre.genre.value, "house") << "a value is never overwritten";
    EXPECT_FALSE(sameGenre.genre2.value) << "genre2 never repeats the genre";
    EXPECT_EQ(sameGenre.style.source, TagSource::folder);
}

TEST(UserVocab, DropsStaleUserInstruments)
{
    UserVocab v;
    ASSERT_EQ(v.addInstrument(instrument("juno", 13)), "");
    auto r = rowAt("a.wav");
    EXPECT_FALSE(r.dropStaleUserInstrument(v));
    r.instrument.value = 13;
    r.userInstrument.value = "juno";
    EXPECT_FALSE(r.dropStaleUserInstrument(v));
    r.instrument.value = 14;
    EXPECT_TRUE(r.dropStaleUserInstrument(v));
    EXPECT_EQ(r.userInstrument, TagField<std::string>{});
    r.instrument.value = 13;
    r.userInstrument.value = "gone";
    EXPECT_TRUE(r.dropStaleUserInstrument(v));
}

TEST(VocabularyFile, WritesHeaderAndExampleLines)
{
    UserVocab v;
    ASSERT_EQ(v.addInstrument(instrument("juno", 13, { "juno106", "alphajuno" })), "");
    ASSERT_EQ(v.addInstrument(instrument("bigsub", 10)), "");
    auto festival = word("festival", std::string("house"), { "euphoric", "bright" }, 124, 130);
    festival.genre2 = "techno";
    festival.aliases = { "mainstage" };
    ASSERT_EQ(v.addWord(festival), "");
    auto nightdrive = word("nightdrive", std::nullopt, { "dark", "driving" }, std::nullopt, 118);
    nightdrive.band = 1;
    ASSERT_EQ(v.addWord(nightdrive), "");
    ASSERT_EQ(v.addWord(word("fast", std::nullopt, {}, 90)), "");

    const std::string expected
        = "# Corvel — your own words. One per line; the app rewrites this file.\n"
          "# instrument <name> parent=<one of the eighteen> aliases=a,b\n"
          "# concept <name> band=genre|style genre=<word> genre2=<word> style=a,b bpm=<lo>-<hi> aliases=a,b\n"
          "instrument juno parent=chords aliases=juno106,alphajuno\n"
          "instrument bigsub parent=808\n"
          "concept festival band=genre genre=house genre2=techno style=euphoric,bright bpm=124-130 aliases=mainstage\n"
          "concept nightdrive band=style style=dark,driving bpm=-118\n"
          "concept fast band=genre bpm=90-\n";
    EXPECT_EQ(formatVocabulary(v), expected);
    EXPECT_EQ(parseVocabulary(expected), v);
    EXPECT_EQ(formatVocabulary(UserVocab{}), expected.substr(0, expected.find("instrument juno")));

    UserVocab keys;
    ASSERT_EQ(keys.addInstrument(instrument("rhodesy", 12)), "");
    ASSERT_EQ(keys.addInstrument(instrument("loopy", 8)), "");
    EXPECT_NE(formatVocabulary(keys).find("parent=keys/piano\ninstrument loopy parent=top-loops\n"), std::string::npos);
    EXPECT_EQ(parseVocabulary(formatVocabulary(keys)), keys);
}

TEST(VocabularyFile, ReadsOnlyValidFirstSeenEntries)
{
    const std::string text = "# comment\r\n"
                             "\r\n"
                             "instrument\r\n"
                             "instrument juno parent=chords aliases=juno106,,kick\r\n"
                             "concept x band=style\r\n"
                             "instrument JUNO parent=leads\r\n"
                             "instrument\tbad parent=bass\r\n"
                             "instrument noparent parent=Chords\r\n"
                             "   concept  rave   genre2=techno genre=dnb bpm=abc mood=dark\r\n"
                             "concept upper bpm=-120\r\n"
                             "concept lower bpm=120 band=style\r\n"
                             "concept zero bpm=0-0\r\n"
                             "concept empty genre= style=\r\n"
                             "concept kick genre=house\r\n"
                             "other juno2 parent=chords\r\n"
                             "instrument bigsub parent=808";
    const auto v = parseVocabulary(text);
    ASSERT_EQ(v.instruments.size(), 2u);
    EXPECT_EQ(v.instruments[0], instrument("juno", 13, { "juno106" }));
    EXPECT_EQ(v.instruments[1], instrument("bigsub", 10));
    ASSERT_EQ(v.words.size(), 3u);
    EXPECT_EQ(v.words[0].name, "rave");
    EXPECT_EQ(v.words[0].genre, "drum-and-bass");
    EXPECT_EQ(v.words[0].genre2, "techno");
    EXPECT_FALSE(v.words[0].bpmLow || v.words[0].bpmHigh);
    EXPECT_EQ(v.words[1].name, "upper");
    EXPECT_FALSE(v.words[1].bpmLow);
    EXPECT_EQ(v.words[1].bpmHigh, 120);
    EXPECT_EQ(v.words[2].name, "lower");
    EXPECT_EQ(v.words[2].band, 1);
    EXPECT_EQ(v.words[2].bpmLow, 120);
    EXPECT_FALSE(v.words[2].bpmHigh);

    EXPECT_EQ(splitOn(",a,,b c,", ','), (std::vector<std::string>{ "a", "b c" }));
    EXPECT_EQ(lineValue({ "concept", "genre=x", "genre2=y", "genre=z" }, "genre"), "z")
        << "the first two fields are never values";
    EXPECT_FALSE(lineValue({ "concept", "x", "genre2=y" }, "genre"));
}
