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
    out += (out.empty() ? "" : " ") + std::string(name) + "=" + value + "@" + conf + "/" + std::string(sourceName(f.source));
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
        { "Bass 8A 174.wav", "bpm=174@0.60/filename root=A@0.95/filename scale=minor@0.95/filename instrument=11@0.95/filename" },
        { "Am Em.wav", "" },
        { "Am Am.wav", "root=A@0.95/filename scale=minor@0.95/filename" },
        { "F# Stab.wav", "kind=1@0.95/filename root=F#@0.60/filename instrument=13@0.95/filename voicing=1@0.85/filename" },
        { "190 Break.wav", "instrument=9@0.95/filename" },
        { "190 BPM Break.wav", "kind=0@0.95/filename bpm=190@0.95/filename instrument=9@0.95/filename" },
        { "Techno/Deep House Techno Kick.wav", "instrument=0@0.95/filename style=deep@0.85/filename" },
        { "Techno/Tools/Rim.wav", "instrument=2@0.95/filename genre=techno@0.90/folder" },
        { "808 Kick.wav", "instrument=0@0.95/filename" },
        { "808_C#.wav", "root=C#@0.60/filename instrument=10@0.95/filename" },
        { "Kick Snare.wav", "instrument=0@0.95/filename" },
        { "Keys/Ebm7 Rhodes.wav", "root=Eb@0.95/filename scale=minor@0.95/filename instrument=12@0.95/filename "
                                  "voicing=0@0.70/filename style=rhodes@0.85/filename" },
        { "Pads/Warm Stab.wav", "kind=1@0.95/filename instrument=13@0.95/filename voicing=1@0.85/filename style=warm@0.85/filename" },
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
        { "Am", "A", "minor", 0.95f },  { "amin", "A", "minor", 0.95f }, { "Dm7", "D", "minor", 0.95f },
        { "Ebm", "Eb", "minor", 0.95f }, { "Cmaj7", "C", "major", 0.95f }, { "F#", "F#", "", 0.6f },
        { "Bb", "Bb", "", 0.6f },        { "Gsus4", "G", "", 0.75f },    { "C#dim", "C#", "", 0.75f },
        { "Bass", nullptr, nullptr, 0 }, { "C", nullptr, nullptr, 0 },   { "f#", nullptr, nullptr, 0 },
        { "A7", nullptr, nullptr, 0 },   { "Hm", nullptr, nullptr, 0 },  { "", nullptr, nullptr, 0 },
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
