#include "corvel/library/FolderDigest.h"
#include "corvel/library/LibraryDigest.h"
#include "corvel/library/PartTexts.h"

#include <gtest/gtest.h>

#include <map>

using namespace corvel::library;

namespace
{
SampleTags row(const std::string& path)
{
    SampleTags r;
    r.path = path;
    return r;
}

SampleTags tagged(const std::string& path, std::optional<int> instrument, std::optional<int> kind,
                  std::optional<int> bpm, const char* genre, const char* genre2, const char* style)
{
    SampleTags r = row(path);
    if (instrument)
        r.instrument = tagField<int32_t>(*instrument, 0.9f, TagSource::folder);
    if (kind)
        r.kind = tagField<int32_t>(*kind, 0.9f, TagSource::filename);
    if (bpm)
        r.bpm = tagField<int32_t>(*bpm, 0.9f, TagSource::filename);
    if (genre != nullptr)
        r.genre = tagField<std::string>(genre, 0.6f, TagSource::folder);
    if (genre2 != nullptr)
        r.genre2 = tagField<std::string>(genre2, 0.6f, TagSource::folder);
    if (style != nullptr)
        r.style = tagField<std::string>(style, 0.6f, TagSource::filename);
    return r;
}

SampleIndex indexOf(const std::vector<SampleTags>& rows)
{
    SampleIndex index;
    index.upsert(rows);
    return index;
}

// The five rows and the vocabulary of the worked example. The vocabulary's checks would refuse
// "rimshot" (the parser reads it as a snare word), so it is built directly.
SampleIndex exampleLibrary()
{
    SampleTags kick1 = tagged("/s/k1.wav", 0, 1, std::nullopt, "house", nullptr, "dark punchy");
    kick1.userInstrument = tagField<std::string>("rimshot", 0.8f, TagSource::ai);
    SampleTags bass = tagged("/s/b.wav", 11, 0, 124, "house", nullptr, "warm");
    bass.root = tagField<std::string>("A", 0.8f, TagSource::filename);
    SampleTags chords = tagged("/s/c.wav", 13, 0, 120, "disco", nullptr, "warm rhodes");
    chords.root = tagField<std::string>("C", 0.8f, TagSource::filename);
    return indexOf(
        { kick1, tagged("/s/k2.wav", 0, 1, std::nullopt, "house", "techno", "dark"), bass, chords, row("/s/x.wav") });
}

UserVocab exampleVocab()
{
    UserVocab vocab;
    vocab.instruments.push_back({ "rimshot", 0, {} });
    UserWord gloomy;
    gloomy.name = "gloomy";
    gloomy.genre = "house";
    gloomy.style = { "dark" };
    vocab.words.push_back(gloomy);
    return vocab;
}

const char* const kEmptyInstruments = "instruments available (name: count) — ask only for these:\n";

std::string instrumentBlock(const std::vector<int>& counts)
{
    std::string out = kEmptyInstruments;
    for (int i = 0; i < kInstrumentCount; ++i)
        out += "  " + std::string(kInstruments[i].name) + ": " + std::to_string(counts[size_t(i)]) + "\n";
    return out;
}

corvel::Note note(double start, double len, int semi, float vel) { return corvel::Note{ start, len, semi, vel }; }
} // namespace

TEST(LibraryDigest, TheWorkedExampleByteForByte)
{
    const SampleIndex index = exampleLibrary();
    std::vector<int> counts(18, 0);
    counts[0] = 2;
    counts[11] = 1;
    counts[13] = 1;
    EXPECT_EQ(wideDigest(index, exampleVocab()),
              instrumentBlock(counts)
                  + "genres present: house(3) techno(1) disco(1)\n"
                    "styles present: dark(2) warm(2) punchy(1) rhodes(1)\n"
                    "tempo range: 120-124 bpm\n"
                    "loops: 2, one-shots: 2, unknown: 1, with a known key: 2, total: 5\n"
                    "the musician's own instruments (name: count, and the one of the eighteen it is a kind of):\n"
                    "  rimshot: 1 (a kind of kick)\n"
                    "the musician's own words, each a bundle of the genres and styles above — when the "
                    "brief says one, it means its parts:\n"
                    "  gloomy = house + dark (2 samples)");
    EXPECT_EQ(crateSheet(index, { 0, 13, 17 }, exampleVocab()),
              "kick: 2 (2 one-shots, 0 loops); styles: dark(2), punchy(1); genres: house(2), techno(1); the "
              "musician's own: rimshot(1)\n"
              "chords: 1 (0 one-shots, 1 loops); tempo 120-120; styles: warm(1), rhodes(1); genres: disco(1)\n"
              "fx: 0 — none indexed, do not ask for this");
    EXPECT_EQ(wideDigest(index, {}), libraryDigest(index)) << "no vocabulary adds nothing";
    EXPECT_EQ(crateSheet(index, { 0, 13, 17 }, {}), instrumentLines(index, { 0, 13, 17 }));

    // The producer's start reads all eighteen sheets in one pass: each as the sheet of its own.
    for (const auto& vocab : { exampleVocab(), UserVocab{} })
    {
        const auto sheets = crateSheets(index, vocab);
        for (int i = 0; i < kInstrumentCount; ++i)
            EXPECT_EQ(sheets[size_t(i)], crateSheet(index, { i }, vocab)) << i;
    }
}

TEST(LibraryDigest, EmptyLibraryAndCountingRules)
{
    std::string empty = instrumentBlock(std::vector<int>(18, 0));
    EXPECT_EQ(libraryDigest(SampleIndex{}), empty
                                                + "genres present:\nstyles present:\n"
                                                  "tempo range: no sample states a tempo\n"
                                                  "loops: 0, one-shots: 0, with a known key: 0, total: 0");

    // Dark is not dark and "jazz" is no genre, but both rows count in the total; equal genres count twice.
    const SampleIndex odd = indexOf({ tagged("/a.wav", 2, 0, 90, "jazz", nullptr, "Dark"),
                                      tagged("/b.wav", 99, 1, std::nullopt, "funk", "funk", "dark dark") });
    const std::string digest = libraryDigest(odd);
    EXPECT_NE(digest.find("\ngenres present: funk(2)\nstyles present: dark(2)\ntempo range: 90-90 bpm\n"
                          "loops: 1, one-shots: 1, with a known key: 0, total: 2"),
              std::string::npos)
        << digest;
    EXPECT_NE(digest.find("  snare: 1\n"), std::string::npos);

    // An own instrument filed under another parent counts 0; a word setting nothing matches no row.
    UserVocab vocab;
    vocab.instruments.push_back({ "rimshot", 2, {} });
    vocab.words.push_back(UserWord{ "blank", 0, {}, {}, {}, {}, {}, {} });
    const std::string wide = wideDigest(exampleLibrary(), vocab);
    EXPECT_NE(wide.find("\n  rimshot: 0 (a kind of snare)\n"), std::string::npos);
    EXPECT_NE(wide.find(" (0 samples)"), std::string::npos);
    EXPECT_EQ(crateSheet(exampleLibrary(), { 2 }, vocab),
              "snare: 0 — none indexed, do not ask for this; the musician's own: rimshot(0)");
}

TEST(LibraryDigest, InstrumentLinesAndTopCounts)
{
    // Nine styles once each: the first eight in table order. Five genres: the four highest.
    std::vector<SampleTags> rows;
    const char* genres[] = { "house", "techno", "trance", "garage", "pop" };
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k <= i; ++k)
            rows.push_back(tagged("/g/" + std::to_string(i) + "-" + std::to_string(k), 14, std::nullopt, std::nullopt,
                                  genres[i], nullptr, nullptr));
    rows.push_back(
        tagged("/s.wav", 14, 1, std::nullopt, nullptr, nullptr, "dark bright warm cold hard soft deep acid dirty"));
    const SampleIndex index = indexOf(rows);
    EXPECT_EQ(instrumentLines(index, { 14 }),
              "leads: 16 (1 one-shots, 0 loops, 15 unknown); styles: dark(1), bright(1), warm(1), cold(1), hard(1), "
              "soft(1), deep(1), acid(1); genres: pop(5), garage(4), trance(3), techno(2)");
    EXPECT_EQ(instrumentLines(index, { 14, -1, 18, 14 }).find('\n'), instrumentLines(index, { 14 }).size())
        << "a repeated index repeats its line; indices outside 0..17 are skipped";
    EXPECT_EQ(instrumentLines(index, {}), "nothing indexed for this section");
    EXPECT_EQ(instrumentLines(index, { -1, 18 }), "nothing indexed for this section");
    EXPECT_EQ(crateSheet(index, { 40 }, exampleVocab()), "nothing indexed for this section");

    std::array<int, 19> genreCounts{};
    std::string out = "x";
    appendTopCounts(genreCounts, kGenres, 4, "; genres:", out);
    EXPECT_EQ(out, "x") << "nothing counted appends not even the label";
    genreCounts[3] = 2;
    genreCounts[1] = 2;
    genreCounts[18] = 7;
    appendTopCounts(genreCounts, kGenres, 2, "; genres:", out);
    EXPECT_EQ(out, "x; genres: dubstep(7), techno(2)");
}

TEST(LibraryDigest, BriefWords)
{
    Target target;
    EXPECT_EQ(briefWords("Dark 808 bass at 124 bpm, dark and deep", target),
              (std::vector<std::string>{ "dark", "bass", "deep" }));
    target.genre = "drum-and-bass";
    target.genre2 = "Afro House";
    EXPECT_EQ(briefWords("Dark 808 bass at 124 bpm, dark and deep", target),
              (std::vector<std::string>{ "dark", "bass", "deep", "drum", "afro", "house" }));
    EXPECT_EQ(briefWords("dark! dark", {}), (std::vector<std::string>{ "dark!", "dark" }));
    EXPECT_TRUE(briefWords("", {}).empty());
}

TEST(FolderDigest, RankingCountsAndPacks)
{
    std::vector<SampleTags> rows;
    for (int i = 0; i < 900; ++i)
        rows.push_back(row("/lib/House/loose " + std::to_string(i) + ".wav"));
    for (int i = 0; i < 20; ++i)
        rows.push_back(row("/lib/Packs/Afro House Pack/Drums/Deep/k" + std::to_string(i) + ".wav"));
    rows.push_back(row("/lib/Packs/Zed/z.wav"));
    rows.push_back(row("/lib/Packs/top.wav"));
    rows.push_back(row("/lib/packs/lower.wav"));
    const std::vector<std::string> folders = { "/lib/House", "/lib/Packs/", "/lib/Empty", "/", "" };

    auto all = libraryFolders(rows, folders, 100, { "afro", "house" });
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name, "Packs/Afro House Pack") << "both words beat a fuller folder with one";
    EXPECT_EQ(all[0].prefix, "/lib/Packs/Afro House Pack/");
    EXPECT_EQ(all[0].count, 20);
    EXPECT_EQ(all[0].matches, 2);
    EXPECT_FLOAT_EQ(all[0].score, 1.5f);
    EXPECT_EQ(all[1].name, "House");
    EXPECT_EQ(all[1].count, 900);
    EXPECT_FLOAT_EQ(all[1].score, 0.5f);
    EXPECT_EQ(all[2].name, "Packs");
    EXPECT_EQ(all[2].prefix, "/lib/Packs/");
    EXPECT_EQ(all[2].count, 22) << "the rows directly inside count for the folder only";
    EXPECT_EQ(all[3].name, "Packs/Zed");
    EXPECT_EQ(formatLibraryFolders(all), "  Packs/Afro House Pack: 20\n  House: 900\n  Packs: 22\n  Packs/Zed: 1");
    EXPECT_EQ(formatLibraryFolders({}), "");

    auto two = libraryFolders(rows, folders, 2, {});
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].name, "House") << "without brief words the fullest lead";
    EXPECT_EQ(two[1].name, "Packs");
    EXPECT_TRUE(libraryFolders(rows, folders, 0, {}).empty());
    EXPECT_TRUE(libraryFolders(rows, folders, -5, {}).empty());

    // One word in one name outweighs another in two, whatever the counts.
    std::vector<SampleTags> moods = { row("/m/Techno Kicks/a"), row("/m/Techno Kicks/b"), row("/m/Techno Loops/c"),
                                      row("/m/Dark Pads/d"), row("/n/Techno Kicks/e") };
    auto ranked = libraryFolders(moods, { "/m", "/n" }, 10, { "dark", "techno" });
    EXPECT_EQ(ranked[0].name, "m/Dark Pads");
    EXPECT_FLOAT_EQ(ranked[0].score, 1.0f);
    EXPECT_EQ(ranked[1].name, "m/Techno Kicks");
    EXPECT_FLOAT_EQ(ranked[1].score, 1.0f / 3.0f);
    EXPECT_EQ(ranked[2].name, "m/Techno Loops") << "equal scores and counts: by name";
    EXPECT_EQ(ranked[3].name, "n/Techno Kicks") << "same pack name in two folders: two entries";

    EXPECT_EQ(folderWordHits("DeepHouse Essentials", { "house", "deephouse", "deep" }),
              (std::vector<bool>{ true, false, true }));
}

TEST(FolderDigest, NestedAndRepeatedFoldersEachCountTheirOwnRows)
{
    // Folders inside listed folders, one folder listed twice, prefixes of several lengths: every
    // entry counts exactly the rows (and packs) whose paths begin with its prefix.
    std::vector<SampleTags> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back(row("/lib/Packs/"
                           + std::string(i % 3 == 0   ? "Deep"
                                         : i % 3 == 1 ? "Deeper"
                                                      : "Dub")
                           + "/" + (i % 2 ? "Kicks/" : "") + std::to_string(i) + ".wav"));
    rows.push_back(row("/lib/loose.wav"));
    rows.push_back(row("/lib/Packs/")); // a path that is the prefix itself
    rows.push_back(row("/libs/other.wav"));
    const std::vector<std::string> folders = { "/lib", "/lib/Packs", "/lib/Packs/", "/lib/Packs/Deep", "/li" };
    const auto all = libraryFolders(rows, folders, 1000, {});
    std::map<std::string, int> counted;
    for (const auto& e : all)
        counted[e.prefix] += e.count;
    // What a walk over every row for every folder gives.
    std::map<std::string, int> expected;
    for (std::string folder : folders)
    {
        const std::string prefix = folder.back() == '/' ? folder : folder + "/";
        for (const auto& r : rows)
            if (r.path.compare(0, prefix.size(), prefix) == 0)
            {
                ++expected[prefix];
                const size_t end = r.path.find('/', prefix.size());
                if (end != std::string::npos && end > prefix.size())
                    ++expected[prefix + r.path.substr(prefix.size(), end - prefix.size()) + "/"];
            }
    }
    EXPECT_EQ(counted, expected);
    EXPECT_EQ(counted.at("/lib/Packs/"), 3 * 301) << "a pack of /lib, and listed twice";
    EXPECT_EQ(counted.at("/lib/Packs/Deep/"), 3 * 100) << "a pack of Packs (listed twice), and listed";
    EXPECT_EQ(counted.count("/li/"), 0u) << "no row lies in /li";
}

TEST(FolderDigest, LabelsAndFolderTest)
{
    EXPECT_EQ(folderLabel("short"), "short");
    const std::string exact(48, 'a');
    EXPECT_EQ(folderLabel(exact), exact);
    const std::string split = std::string(47, 'a') + "é" + std::string(11, 'b'); // 60 bytes
    EXPECT_EQ(folderLabel(split), std::string(47, 'a'));
    EXPECT_EQ(folderLabel(std::string(40, 'a') + " \t      " + std::string(20, 'b')), std::string(40, 'a'));

    LibraryFolder f;
    f.prefix = "/lib/Kicks/";
    EXPECT_TRUE(isUnderFolder("/lib/Kicks/a.wav", f));
    EXPECT_FALSE(isUnderFolder("/lib/Kicks", f));
    EXPECT_FALSE(isUnderFolder("/lib/Kicks/", f));
    EXPECT_FALSE(isUnderFolder("/lib/KicksMore/a.wav", f));
    EXPECT_FALSE(isUnderFolder("/lib/a.wav", LibraryFolder{}));
}

TEST(PartTexts, GridsAndNoteLists)
{
    const std::vector<corvel::Note> kicks = { note(0, 0.25, 36, 1.0f), note(1, 0.25, 36, 1.0f), note(2, 0.25, 36, 1.0f),
                                              note(3, 0.25, 36, 1.0f), note(3.5, 0.25, 36, 0.5f) };
    const std::vector<corvel::Note> hats
        = { note(0.5, 0.1, 42, 0.8f), note(1.5, 0.1, 42, 0.8f), note(2.5, 0.1, 42, 0.96f), note(3.5, 0.1, 42, 0.55f) };
    const std::vector<corvel::Note> bassA
        = { note(0, 1, -3, 1.0f), note(1.5, 0.5, 0, 0.8f), note(2.5, 1, 2, 0.5f), note(2.5, 1, 9, 0.7f) };
    const std::vector<corvel::Note> chord
        = { note(0, 4, 0, 0.7f), note(0, 4, 3, 0.7f), note(0, 4, 7, 0.7f), note(4, 4, 5, 0.9f) };
    struct Case
    {
        const char* name;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        { "kicks and a ghost", formatDrumGrid(kicks, 1), "X...X...X...X.g." },
        { "two bars", formatDrumGrid(kicks, 2), "X...X...X...X.g.|................" },
        { "hats at the velocity bounds", formatDrumGrid(hats, 1), "..x...x...X...g." },
        { "bass in A", formatNoteList(bassA, 1, 9), "0! - - - . . 3 - . . 5+12 - - - . ." },
        { "held chord in C", formatNoteList(chord, 2, 0),
          "0+3+7 - - - - - - - - - - - - - - - | 5 - - - - - - - - - - - - - - -" },
        { "empty grid", formatDrumGrid({}, 1), "................" },
        { "empty list, bars 0", formatNoteList({}, 0, 0), ". . . . . . . . . . . . . . . ." },
        { "bars below 0", formatDrumGrid(kicks, -3), "X...X...X...X.g." },
        { "exact bounds",
          formatDrumGrid(
              { note(0, 1, 0, 0.95f), note(0.25, 1, 0, 0.55f), note(0.5, 1, 0, 0.0f), note(0.75, 1, 0, 0.5501f) }, 1),
          "Xggx............" },
        { "tolerance and off-grid starts",
          formatDrumGrid({ note(0.2, 0.1, 0, 0.8f), note(0.5 - 0.0000005, 0.1, 0, 1.0f), note(0.8, 0.1, 0, 0.5f) }, 1),
          "x.Xg............" },
        { "before zero and past the end",
          formatNoteList(
              { note(-0.5, 1.0, 4, 0.8f), note(4.0, 1, 7, 0.8f), note(3.75, 1, -5, 0.6f), note(3.75, 1, -2, 1.0f) }, 1,
              -1),
          "- - . . . . . . . . . . . . . -5+-2!" },
        { "root 7 folds down", formatNoteList({ note(0, 0.25, 7, 0.7f) }, 1, 7), "12 . . . . . . . . . . . . . . ." },
        { "root 12 is no key", formatNoteList({ note(0, 0.25, 7, 0.7f) }, 1, 12), "7 . . . . . . . . . . . . . . ." },
        { "root 6", formatNoteList({ note(0, 0.25, 0, 0.7f) }, 1, 6), "-6 . . . . . . . . . . . . . . ." },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected) << c.name;
}
