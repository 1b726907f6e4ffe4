#include "corvel/io/TextFiles.h"
#include "corvel/library/TagsCsv.h"

#include <gtest/gtest.h>

using namespace corvel::library;

namespace
{
TagField<std::string> text(const char* value, float confidence, TagSource source)
{
    return tagField<std::string>(value, confidence, source);
}

// Rows that hold everything the table format keeps exactly: confidences of two decimals or below
// 0.005, root and scale sharing one, voicing and notes at 0.8 or user-set, genre2 at the genre's
// confidence (its own without a genre) and the user instrument at the instrument's.
std::vector<SampleTags> trickyRows()
{
    std::vector<SampleTags> rows(7);

    auto& full = rows[0];
    full.path = "C:/Samples/Kick, Hard \"Big\".wav";
    full.kind = tagField<int32_t>(1, 0.8f, TagSource::filename);
    full.bpm = tagField<int32_t>(128, 0.75f, TagSource::ai);
    full.root = text("F#", 0.9f, TagSource::filename);
    full.scale = text("minor", 0.9f, TagSource::folder);
    full.voicing = tagField<int32_t>(1, 1.0f, TagSource::user);
    full.instrument = tagField<int32_t>(11, 0.95f, TagSource::audio);
    full.userInstrument = text("Reese, wide", 1.0f, TagSource::user);
    full.genre = text("drum-and-bass", 0.6f, TagSource::ai);
    full.genre2 = text("dubstep", 0.6f, TagSource::ai);
    full.style = text("dark guitar warm", 0.7f, TagSource::duration);
    full.notes = text("first line\nsecond \"quoted\", line\n", 0.8f, TagSource::filename);
    full.asked = 3;

    auto& cleared = rows[1]; // the musician cleared kind and genre
    cleared.path = "/home/mia/Música/Böse Bässe/sub 808.wav";
    cleared.kind.source = TagSource::user;
    cleared.kind.confidence = 1.0f;
    cleared.genre.source = TagSource::user;
    cleared.genre.confidence = 1.0f;
    cleared.instrument = tagField<int32_t>(10, 0.8f, TagSource::filename);

    auto& bare = rows[2];
    bare.path = "D:/x.wav";

    auto& notesOnly = rows[3];
    notesOnly.path = "D:/loops/a\\b.wav";
    notesOnly.notes = text("\"", 1.0f, TagSource::user);
    notesOnly.kind = tagField<int32_t>(0, 0.5f, TagSource::ai);

    auto& askedOnly = rows[4];
    askedOnly.path = "D:/asked.wav";
    askedOnly.asked = 1;

    auto& secondGenreOnly = rows[5]; // as a vocabulary word with only "genre2=" leaves it
    secondGenreOnly.path = "D:/genre2.wav";
    secondGenreOnly.genre2 = text("dubstep", 0.55f, TagSource::ai);

    auto& faint = rows[6]; // guesses too faint for two decimals
    faint.path = "D:/faint.wav";
    faint.bpm = tagField<int32_t>(90, 0.004f, TagSource::ai);
    faint.genre = text("dubstep", 0.0001f, TagSource::ai);
    return rows;
}

std::string header() { return std::string(kTagsCsvHeader) + "\n"; }

SampleTags readOne(const std::string& line)
{
    const auto rows = readTagsCsv(header() + line + "\n");
    EXPECT_EQ(rows.size(), 1u) << line;
    return rows.empty() ? SampleTags{} : rows[0];
}
} // namespace

TEST(TagsCsv, HeaderIsExact)
{
    EXPECT_EQ(writeTagsCsv({}), "name,kind,kind_conf,root,scale,key_conf,bpm,bpm_conf,instrument,instrument_conf,"
                                "genre,genre_conf,path,voicing,style,style_conf,genre2,notes,sources,"
                                "user_instrument\n");
}

TEST(TagsCsv, WritesTheDocumentedLine)
{
    SampleTags r;
    r.path = "C:/S/loop.wav";
    r.kind = tagField<int32_t>(0, 0.8f, TagSource::filename);
    r.bpm = tagField<int32_t>(120, 0.8f, TagSource::filename);
    r.voicing = tagField<int32_t>(0, 1.0f, TagSource::user);
    r.root = text("A", 0.5f, TagSource::none);
    r.asked = 2;
    EXPECT_EQ(writeTagsCsv({ r }), header()
                                       + "loop.wav,Loop,0.80,A,,0.50,120,0.80,,0.00,,0.00,C:/S/loop.wav,Mono,,"
                                         "0.00,,,kind:filename bpm:filename voicing:user asked:2,\n");
}

TEST(TagsCsv, TrickyRowsRoundTripThroughTheSavedForm)
{
    const auto rows = trickyRows();
    const auto written = writeTagsCsv(rows);
    EXPECT_EQ(readTagsCsv(written), rows);

    // The save writes CR LF line ends, line breaks inside quoted notes included.
    const auto saved = corvel::io::toCrlf(juce::String::fromUTF8(written.c_str())).toStdString();
    ASSERT_NE(saved, written);
    EXPECT_EQ(readTagsCsv(saved), rows);
    EXPECT_EQ(writeTagsCsv(readTagsCsv(saved)), written);
}

TEST(TagsCsv, TheFileFormIsTheSavedFormAndKeepsCarriageReturnsInFields)
{
    // Where no field holds a carriage return before a line feed, the file is byte for byte what
    // the save always wrote.
    const auto rows = trickyRows();
    EXPECT_EQ(writeTagsFile(rows), corvel::io::toCrlf(std::string_view(writeTagsCsv(rows))));

    // A CR CR LF (or a CR LF, or a lone CR) in a field reads back as written, so that saving
    // the table again and again never loses a byte.
    SampleTags r;
    r.path = "D:/cr.wav";
    r.notes = text("a\r\r\nb\r\nc\nd\re\r", 1.0f, TagSource::user);
    r.userInstrument = text("x\r\n", 0.9f, TagSource::ai);
    r.instrument = tagField<int32_t>(11, 0.9f, TagSource::ai);
    auto file = writeTagsFile({ r });
    for (int save = 0; save < 3; ++save)
    {
        const auto back = readTagsCsv(file);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0], r) << "save " << save;
        EXPECT_EQ(writeTagsFile(back), file) << "save " << save;
        file = writeTagsFile(back);
    }
}

TEST(TagsCsv, QuotesOnlyWhatNeedsIt)
{
    EXPECT_EQ(csvQuote(""), "");
    EXPECT_EQ(csvQuote("plain text"), "plain text");
    EXPECT_EQ(csvQuote("a,b"), "\"a,b\"");
    EXPECT_EQ(csvQuote("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(csvQuote("cr\r"), "\"cr\r\"");
}

TEST(TagsCsv, SplitsAlwaysIntoTwentyFields)
{
    auto f = splitCsvLine(",,");
    ASSERT_EQ(f.size(), 20u);
    f = splitCsvLine("a\"b,c\"d,\"x\"\"y\",z");
    EXPECT_EQ(f[0], "ab,cd");
    EXPECT_EQ(f[1], "x\"y");
    EXPECT_EQ(f[2], "z");
    EXPECT_EQ(splitCsvLine(std::string(25, ',') + "last").size(), 20u);
}

TEST(TagsCsv, ReadsFieldsAsTheColumnsSay)
{
    // name,kind,kind_conf,root,scale,key_conf,bpm,bpm_conf,instrument,instrument_conf,genre,genre_conf,
    // path,voicing,style,style_conf,genre2,notes,sources,user_instrument
    auto r = readOne("n,Loop,,C,major,0.6,,,Kick,0.9,Hip Hop,0.7,p.wav,poly,\"Dark, gtr,warm\",0.5,hip-hop,,,");
    EXPECT_FALSE(r.kind.value);
    EXPECT_EQ(r.root, text("C", 0.6f, TagSource::ai));
    EXPECT_EQ(r.scale, text("major", 0.6f, TagSource::ai));
    EXPECT_FALSE(r.instrument.value);
    EXPECT_EQ(r.genre, text("hip-hop", 0.7f, TagSource::ai));
    EXPECT_FALSE(r.genre2.value) << "a second genre equal to the genre is dropped";
    EXPECT_EQ(r.voicing, tagField<int32_t>(1, 0.8f, TagSource::filename));
    EXPECT_EQ(r.style, text("dark guitar warm", 0.5f, TagSource::ai));

    EXPECT_EQ(readOne("n,Loop,0.75,,,,,,,,,,p.wav,,,,,,,").kind, tagField<int32_t>(0, 0.75f, TagSource::ai));
    EXPECT_EQ(readOne("n,Loop,0.80,,,,,,,,,,p.wav,,,,,,,").kind, tagField<int32_t>(0, 0.8f, TagSource::filename));
    EXPECT_FALSE(readOne("n,Loop,0,,,,,,,,,,p.wav,,,,,,,").kind.value);
    EXPECT_FALSE(readOne("n,Loop,nan,,,,,,,,,,p.wav,,,,,,,").kind.value);
    EXPECT_EQ(readOne("n,,,,,,,,ride,0.9,,,p.wav,,,,,,,").instrument.value, 7);
    EXPECT_EQ(readOne("n,,,,,,,,sub,0.9,,,p.wav,,,,,,,Reese").userInstrument, text("Reese", 0.9f, TagSource::filename));
    EXPECT_FALSE(readOne("n,,,,,,,,,,,,p.wav,,,,,,,Reese").userInstrument.value);
}

TEST(TagsCsv, SourcesColumnCorrectsFields)
{
    auto r = readOne("n,,,,,,120,0.9,,,,,p.wav,,,,,,kind:user bpm:ai asked:ai genre:AI mood:ai junk,");
    EXPECT_EQ(r.kind.source, TagSource::user);
    EXPECT_EQ(r.kind.confidence, 1.0f);
    EXPECT_FALSE(r.kind.value);
    EXPECT_EQ(r.bpm, tagField<int32_t>(120, 0.9f, TagSource::ai));
    EXPECT_EQ(r.genre.source, TagSource::none);
    EXPECT_EQ(r.asked, 1);
    EXPECT_EQ(readOne("n,,,,,,,,,,,,p.wav,,,,,,asked:3,").asked, 3);

    const auto again = writeTagsCsv({ r });
    EXPECT_NE(again.find(",,1.00,"), std::string::npos) << again;
    EXPECT_NE(again.find(",kind:user bpm:ai asked:1,"), std::string::npos) << again;
}

TEST(TagsCsv, ReaderKeepsRowsAroundOddLines)
{
    const std::string row = "n,,,,,,,,,,,,p.wav,,,,,,,";
    EXPECT_TRUE(readTagsCsv("").empty());
    EXPECT_TRUE(readTagsCsv(header()).empty());
    EXPECT_TRUE(readTagsCsv("path,x\n").empty()) << "a first line that is no header is read as a row";
    EXPECT_EQ(readTagsCsv("n,,,,,,,,,,,,first.wav,,,,,,,\n" + row + "\n").size(), 2u);

    // A leading empty line or an encoding signature must not turn the header into a row "path".
    EXPECT_EQ(readTagsCsv("\r\n\n" + header() + row + "\n").size(), 1u);
    EXPECT_EQ(readTagsCsv("\xef\xbb\xbf" + header() + row + "\n").size(), 1u);

    // A stray quote in one line must not swallow the rows after it.
    const auto rows = readTagsCsv(header() + "n,,,,,,,,,,,,a.wav,,,,,5\" snare,,\n" + row + "\n"
                                  + "\"x,y\",,,,,,,,,,,,\"c,d.wav\",,,,,,,\n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].path, "p.wav");
    EXPECT_EQ(rows[2].path, "c,d.wav");

    EXPECT_TRUE(readTagsCsv(header() + "a,b,c\n").empty()) << "fewer than 13 columns hold no path";
    EXPECT_EQ(readTagsCsv(header() + row + "\n" + row).size(), 2u) << "duplicates and a last line without a line feed";
}

TEST(SampleTags, KeysAndTransposition)
{
    struct Case
    {
        int instrument;
        const char* root;
        const char* scale;
        int semitones;
        const char* key;
    };
    const Case cases[] = {
        { 12, "F#", "dorian", -6, "F#maj" }, { 11, "G", "minor", 5, "Gm" },     { 0, "A", "minor", 0, "Am" },
        { 16, "A", nullptr, 3, "A" },        { 14, "Bb", "major", 2, "Bbmaj" }, { 14, "c", "major", 0, "cmaj" },
        { 14, "Ab", "major", 4, "Abmaj" },   { 14, "Cx", nullptr, 0, "Cx" },    { 14, "H", nullptr, 0, "H" },
        { -1, "E", nullptr, -4, "E" },
    };
    for (const auto& c : cases)
    {
        SampleTags r;
        if (c.instrument >= 0)
            r.instrument.value = c.instrument;
        r.root.value = c.root;
        if (c.scale)
            r.scale.value = c.scale;
        const int expected = c.instrument < 0 ? 0 : c.semitones; // no instrument: no transposition
        EXPECT_EQ(r.semitonesToC(), expected) << c.root;
        EXPECT_EQ(r.keyShort(), c.key) << c.root;
    }
    EXPECT_EQ(SampleTags{}.keyShort(), "");
}

TEST(SampleTags, FileNameAndStyleWords)
{
    SampleTags r;
    r.path = "C:\\Packs/Kit\\kick.wav";
    EXPECT_EQ(r.fileName(), "kick.wav");
    r.path = "kick.wav";
    EXPECT_EQ(r.fileName(), "kick.wav");
    EXPECT_TRUE(r.styleWords().empty());
    r.style.value = "dark warm";
    EXPECT_EQ(r.styleWords(), (std::vector<std::string>{ "dark", "warm" }));
}

TEST(SampleTags, UserEditsAndSourceNames)
{
    auto f = text("house", 0.6f, TagSource::ai);
    f.setByUser(std::string("house"));
    EXPECT_EQ(f, text("house", 0.6f, TagSource::ai)) << "an untouched field keeps its source";
    f.setByUser(std::nullopt);
    EXPECT_FALSE(f.value);
    EXPECT_EQ(f.confidence, 0.0f);
    EXPECT_EQ(f.source, TagSource::user);
    f.setByUser(std::string("disco"));
    EXPECT_EQ(f, text("disco", 1.0f, TagSource::user));

    EXPECT_EQ(sourceName(TagSource(7)), "?");
    EXPECT_EQ(sourceName(TagSource::none), "default");
    TagSource s = TagSource::none;
    EXPECT_FALSE(parseSource("AI", s));
    for (int v = 0; v <= 6; ++v)
    {
        ASSERT_TRUE(parseSource(sourceName(TagSource(v)), s));
        EXPECT_EQ(s, TagSource(v));
    }
}
