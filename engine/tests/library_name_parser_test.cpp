#include "corvel/library/NameParser.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace corvel::library;

namespace
{
template <typename T>
void describe(std::string& out, const char* name, const TagField<T>& f)
{
    if (! f.value && f.source == TagSource::none && f.confidence == 0.0f)
        return;
    char conf[16];
    std::snprintf(conf, sizeof(conf), "%.2f", double(f.confidence));
    std::string value = "-";
    if constexpr (std::is_same_v<T, std::string>)
        value = f.value ? *f.value : "-";
    else
        value = f.value ? std::to_string(*f.value) : "-";
    out += (out.empty() ? "" : " ") + std::string(name) + "=" + value + "@" + conf + "/"
           + std::string(sourceName(f.source));
}

// Every field the parser can set, in one line, so that a case states all it expects.
std::string describe(const SampleTags& r)
{
    std::string out;
    describe(out, "kind", r.kind);
    describe(out, "bpm", r.bpm);
    describe(out, "root", r.root);
    describe(out, "scale", r.scale);
    describe(out, "instrument", r.instrument);
    describe(out, "voicing", r.voicing);
    describe(out, "genre", r.genre);
    describe(out, "style", r.style);
    describe(out, "genre2", r.genre2);
    describe(out, "notes", r.notes);
    describe(out, "user", r.userInstrument);
    return out;
}
} // namespace

TEST(NameParser, PathTable)
{
    const std::pair<const char*, const char*> cases[] = {
        { "", "" },
        { "__/--.wav", "" },
        { "Drums/Kicks/Kick_Hard_01.wav", "instrument=0@0.95/filename style=hard@0.85/filename" },
        { "House/Loops/Am Chord Loop 120bpm.wav",
          "kind=0@0.95/folder bpm=120@0.95/filename root=A@0.95/filename scale=minor@0.95/filename "
          "instrument=13@0.95/filename voicing=1@0.85/filename genre=house@0.90/folder" },
        { "Loops/kick one shot 90.wav", "kind=0@0.95/folder bpm=90@0.60/filename instrument=0@0.95/filename" },
        { "Loop Hit 124.wav", "kind=0@0.60/filename bpm=124@0.60/filename" },
        { "Loop Hit 124bpm.wav", "kind=0@0.95/filename bpm=124@0.95/filename" },
        { "kick one shot.wav", "kind=1@0.95/filename instrument=0@0.95/filename" },
        { "Piano Chords in C.wav", "instrument=13@0.95/filename voicing=1@0.85/filename style=piano@0.85/filename" },
        { "Bass 8A 174.wav",
          "bpm=174@0.60/filename root=A@0.95/filename scale=minor@0.95/filename instrument=11@0.95/filename" },
        { "Am Em.wav", "" },
        { "Am Am.wav", "root=A@0.95/filename scale=minor@0.95/filename" },
        { "F# Stab.wav",
          "kind=1@0.95/filename root=F#@0.60/filename instrument=13@0.95/filename voicing=1@0.85/filename" },
        { "190 Break.wav", "instrument=9@0.95/filename" },
        { "190 BPM Break.wav", "kind=0@0.95/filename bpm=190@0.95/filename instrument=9@0.95/filename" },
        { "Techno/Deep House Techno Kick.wav", "instrument=0@0.95/filename style=deep@0.85/filename" },
        { "Techno/Tools/Rim.wav", "instrument=2@0.95/filename genre=techno@0.90/folder" },
        { "808 Kick.wav", "instrument=0@0.95/filename" },
        { "808_C#.wav", "root=C#@0.60/filename instrument=10@0.95/filename" },
        { "Kick Snare.wav", "instrument=0@0.95/filename" },
        { "Keys/Ebm7 Rhodes.wav", "root=Eb@0.95/filename scale=minor@0.95/filename instrument=12@0.95/filename "
                                  "voicing=0@0.70/filename style=rhodes@0.85/filename" },
        { "Pads/Warm Stab.wav",
          "kind=1@0.95/filename instrument=13@0.95/filename voicing=1@0.85/filename style=warm@0.85/filename" },
        { "Strings/Cmaj7 lush.wav", "root=C@0.95/filename scale=major@0.95/filename instrument=16@0.60/folder "
                                    "style=strings@0.70/folder" },
        { "Guitar Chords/riff_Dsus4.wav", "root=D@0.75/filename instrument=13@0.80/folder voicing=1@0.85/filename "
                                          "style=guitar@0.70/folder" },
        { "Vocals/12b/Chant.wav", "root=E@0.95/folder scale=major@0.95/folder instrument=15@0.95/filename" },
        { "Loops/Lo Fi Dusty Keys 85.wav", "kind=0@0.95/folder bpm=85@0.60/filename instrument=12@0.95/filename "
                                           "voicing=0@0.70/filename style=lo-fi@0.85/filename" },
        { "Dark/Sub_Bass C minor.wav", "root=C@0.95/filename scale=minor@0.95/filename instrument=11@0.95/filename "
                                       "style=dark@0.70/folder" },
        { "Bass.wav", "instrument=11@0.95/filename" },
        { "Kick 01.wav", "instrument=0@0.95/filename" },
        { "Top 50 Loops/clap 200.wav", "kind=0@0.95/folder bpm=50@0.60/folder instrument=3@0.95/filename" },
    };
    for (const auto& [path, expected] : cases)
    {
        const auto row = parseSampleName(path);
        EXPECT_EQ(row.path, path);
        EXPECT_EQ(describe(row), expected) << path;
    }
}

// Names as sample packs, drum machines and musicians write them: the word glued to a take number
// or a machine's number, in any case, with and without separators.
const std::pair<const char*, const char*> kGluedNames[] = {
    { "Drums/Kick01.wav", "instrument=0@0.95/filename" },
    { "snare02.ogg", "instrument=2@0.95/filename" },
    { "Clap3.wav", "instrument=3@0.95/filename" },
    { "Kit/Crash18-1.wav", "instrument=7@0.95/filename" },
    { "Shaker2.wav", "instrument=6@0.95/filename" },
    { "Rim01.wav", "instrument=2@0.95/filename" },
    { "SD1.wav", "instrument=2@0.95/filename" },
    { "KICK01.WAV", "instrument=0@0.95/filename" },
    { "808Kick.wav", "instrument=0@0.95/filename" },
    { "808kick01.wav", "instrument=0@0.95/filename" },
    { "BD03.wav", "instrument=0@0.95/filename" },
    { "CH02.wav", "instrument=5@0.95/filename" },
    { "hihat3.wav", "instrument=5@0.95/filename" },
    { "ride2.wav", "instrument=7@0.95/filename" },
    { "Conga02.wav", "instrument=4@0.95/filename" },
    { "FX04.wav", "instrument=17@0.95/filename" },
    { "break01.wav", "instrument=9@0.95/filename" },
    { "Hand Clap01.wav", "instrument=3@0.95/filename" },
    { "Tom1-Hard.wav", "instrument=1@0.95/filename style=hard@0.85/filename" },
    { "Pad02_Cmin.wav", "root=C@0.95/filename scale=minor@0.95/filename instrument=16@0.95/filename" },
    { "Stab02.wav", "kind=1@0.95/filename instrument=13@0.95/filename voicing=1@0.85/filename" },
    { "Loop03.wav", "kind=0@0.95/filename" },
    { "Perc_Loop07_124.wav", "kind=0@0.95/filename bpm=124@0.60/filename instrument=4@0.95/filename" },
    { "Loops01/Groove.wav", "kind=0@0.95/folder style=groovy@0.85/filename" },
    { "Kicks01/Hard.wav", "instrument=0@0.70/folder style=hard@0.85/filename" },
    { "Vox01_Chop.wav", "instrument=15@0.95/filename style=chopped@0.85/filename" },
    { "Snare_Roll2.wav", "instrument=2@0.95/filename style=roll@0.85/filename" },
    { "Dirty01_Bass.wav", "instrument=11@0.95/filename style=dirty@0.85/filename" },
    { "Lofi03_Keys.wav", "instrument=12@0.95/filename voicing=0@0.70/filename genre=lo-fi@0.95/filename "
                         "style=lo-fi@0.85/filename" },
    { "Techno01/Kick02.wav", "instrument=0@0.95/filename genre=techno@0.90/folder" },
    // What the words say whole stands: the glued letters are read only where a pass found nothing.
    { "OneShot_Loop03.wav", "kind=1@0.95/filename" },
    { "House_Techno01.wav", "genre=house@0.95/filename" },
    { "Percussion/Shaker01.wav", "instrument=4@0.70/folder" },
    { "Piano Chord01.wav", "instrument=12@0.95/filename voicing=0@0.70/filename style=piano@0.85/filename" },
    { "tb303_Kick01.wav", "instrument=0@0.95/filename style=acid@0.85/filename" },
    { "Juno106 Pad.wav", "instrument=16@0.95/filename" },
    // Other shapes, and letters that are no word, stay unread.
    { "hhclosed_01.wav", "" },
    { "kick808snare.wav", "" },
    { "Custom17.wav", "" },
};

TEST(NameParser, GluedNamesReadTheirLetters)
{
    for (const auto& [path, expected] : kGluedNames)
        EXPECT_EQ(describe(parseSampleName(path)), expected) << path;
}

TEST(NameParser, GluedLettersOnlyAddToWholeWords)
{
    // Whatever a name gives in whole words it gives the same with the glued letters read.
    for (const auto& [path, unused] : kGluedNames)
    {
        const auto whole = parseSampleName(path, GluedTokens::ignored);
        const auto both = parseSampleName(path);
        auto same = [&](const auto& w, const auto& b, const char* field) {
            if (w.value)
            {
                EXPECT_EQ(w, b) << path << " " << field;
            }
        };
        same(whole.kind, both.kind, "kind");
        same(whole.instrument, both.instrument, "instrument");
        same(whole.style, both.style, "style");
        same(whole.genre, both.genre, "genre");
        EXPECT_EQ(whole.bpm, both.bpm) << path;
        EXPECT_EQ(whole.root, both.root) << path;
        EXPECT_EQ(whole.scale, both.scale) << path;
    }

    const std::pair<const char*, const char*> tokens[] = {
        { "Kick01", "Kick" }, { "808Kick", "Kick" },       { "808kick01", "kick" }, { "SD1", "SD" },
        { "kick", nullptr },  { "01", nullptr },           { "808s", nullptr },     { "tb303", nullptr },
        { "2step", nullptr }, { "kick808snare", nullptr }, { "hat2x", nullptr },    { "", nullptr },
    };
    for (const auto& [written, letters] : tokens)
    {
        const auto t = tokenize(written);
        const auto read = t.size() == 1 ? gluedLetters(t[0]) : std::nullopt;
        ASSERT_EQ(read.has_value(), letters != nullptr) << written;
        if (read)
        {
            EXPECT_EQ(read->first, letters) << written;
        }
    }
}

TEST(NameParser, WordTests)
{
    EXPECT_EQ(tempoWord("128bpm"), 128);
    EXPECT_EQ(tempoWord("bpm128"), 128);
    EXPECT_FALSE(tempoWord("bpm"));
    EXPECT_FALSE(tempoWord("12bpmx"));
    EXPECT_FALSE(tempoWord("abcbpm"));

    struct Case
    {
        const char* word;
        const char* root;
        const char* scale;
        float confidence;
    };
    const Case notes[] = {
        { "Am", "A", "minor", 0.95f },   { "amin", "A", "minor", 0.95f },  { "Dm7", "D", "minor", 0.95f },
        { "Ebm", "Eb", "minor", 0.95f }, { "Cmaj7", "C", "major", 0.95f }, { "F#", "F#", "", 0.6f },
        { "Bb", "Bb", "", 0.6f },        { "Gsus4", "G", "", 0.75f },      { "C#dim", "C#", "", 0.75f },
        { "Bass", nullptr, nullptr, 0 }, { "C", nullptr, nullptr, 0 },     { "f#", nullptr, nullptr, 0 },
        { "A7", nullptr, nullptr, 0 },   { "Hm", nullptr, nullptr, 0 },    { "", nullptr, nullptr, 0 },
    };
    for (const auto& c : notes)
    {
        const auto k = noteKey(c.word);
        ASSERT_EQ(k.present, c.root != nullptr) << c.word;
        if (! k.present)
            continue;
        EXPECT_EQ(k.root, c.root) << c.word;
        EXPECT_EQ(k.scale, c.scale) << c.word;
        EXPECT_EQ(k.confidence, c.confidence) << c.word;
    }

    EXPECT_EQ(camelotKey("8a").root, "A");
    EXPECT_EQ(camelotKey("12b").root, "E");
    EXPECT_EQ(camelotKey("12b").scale, "major");
    EXPECT_FALSE(camelotKey("13a").present);
    EXPECT_FALSE(camelotKey("0a").present);
    EXPECT_FALSE(camelotKey("8c").present);
    EXPECT_FALSE(camelotKey("a").present);

    EXPECT_EQ(splitAccidental("ass").suffix, "ass");
    EXPECT_EQ(splitAccidental("bmin").accidental, "b");
    EXPECT_EQ(suffixKey("MAJ7"), "maj");
    EXPECT_TRUE(isChordSuffix("7"));
}
