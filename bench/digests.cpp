// Times what the producer's start builds from the library at every CREATE, on the message
// thread: the wide digest, the eighteen crate sheets and the folder digest, for a library of
// 20,000 rows in 20 folders with 20 own instruments and 20 own words. Then a whole CREATE on a
// producer's library of 100,000 rows: the producer's start (digests, crate sheets with each
// instrument's styles, folder digest) and the picks of the eight crates when the plan lands.
// Target for the 100,000 rows: below 150 ms together.

#include "BenchTiming.h"
#include "corvel/library/Crates.h"
#include "corvel/library/FolderDigest.h"
#include "corvel/library/LibraryDigest.h"
#include "corvel/library/Picks.h"

#include <cstdio>

using namespace corvel::library;
using corvel::bench::millis;

namespace
{
constexpr int kRows = 20000, kLargeRows = 100000;
constexpr int kFolders = 20;
constexpr int kOwn = 20;

SampleIndex makeLibrary(int count = kRows)
{
    std::vector<SampleTags> rows(size_t(count), SampleTags{});
    for (int i = 0; i < count; ++i)
    {
        auto& r = rows[size_t(i)];
        const int instrument = i % kInstrumentCount;
        r.path = "/home/mia/Samples/Folder " + std::to_string(i % kFolders) + "/Deep " + std::string(kGenres[i % 19])
                 + " Pack " + std::to_string(i % 7) + "/" + std::string(kInstruments[instrument].name) + "/take "
                 + std::to_string(i) + ".wav";
        r.kind = tagField<int32_t>(i % 2, 0.8f, TagSource::filename);
        if (i % 4 != 0)
            r.bpm = tagField<int32_t>(80 + i % 90, 0.75f, TagSource::filename);
        if (i % 3 == 0)
            r.root = tagField<std::string>(std::string(kPitchNames[i % 12]), 0.8f, TagSource::filename);
        r.instrument = tagField<int32_t>(instrument, 0.9f, TagSource::folder);
        r.genre = tagField<std::string>(std::string(kGenres[i % 19]), 0.6f, TagSource::folder);
        if (i % 5 == 0)
            r.genre2 = tagField<std::string>(std::string(kGenres[(i / 5) % 19]), 0.6f, TagSource::ai);
        r.style
            = tagField<std::string>(std::string(kStyleWords[i % 138]) + " " + std::string(kStyleWords[(i / 3) % 138])
                                        + " " + std::string(kStyleWords[(i / 7) % 138]),
                                    0.7f, TagSource::filename);
        if (i % 9 == 0)
            r.userInstrument = tagField<std::string>("own" + std::to_string(i % kOwn), 0.8f, TagSource::ai);
    }
    SampleIndex index;
    index.upsert(rows);
    return index;
}

UserVocab makeVocab()
{
    UserVocab vocab;
    for (int i = 0; i < kOwn; ++i)
    {
        vocab.instruments.push_back(
            { "own" + std::to_string(i), i % kInstrumentCount, { "alias" + std::to_string(i) } });
        UserWord w;
        w.name = "word" + std::to_string(i);
        w.genre = std::string(kGenres[i % 19]);
        w.style = { std::string(kStyleWords[i % 138]) };
        w.bpmLow = 100;
        w.bpmHigh = 130;
        vocab.words.push_back(w);
    }
    return vocab;
}
} // namespace

int main()
{
    const SampleIndex index = makeLibrary();
    const UserVocab vocab = makeVocab();
    std::vector<std::string> folders;
    for (int f = 0; f < kFolders; ++f)
        folders.push_back("/home/mia/Samples/Folder " + std::to_string(f));
    Target target;
    target.genre = "house";
    target.genre2 = "drum-and-bass";
    const char* brief = "dark deep house groove at 124 bpm with warm rhodes chords and a rolling bassline";

    size_t bytes = 0;
    const int runs = 10;
    double wide = 0, sheets = 0, folderDigest = 0;
    for (int r = 0; r < runs; ++r)
    {
        wide += millis([&] { bytes += wideDigest(index, vocab).size(); });
        sheets += millis([&] {
            for (int i = 0; i < kInstrumentCount; ++i)
                bytes += crateSheet(index, { i }, vocab).size();
        });
        folderDigest += millis([&] {
            const auto words = briefWords(brief, target);
            bytes += formatLibraryFolders(libraryFolders(index.rows, folders, 60, words)).size();
        });
    }
    std::printf("library of %d rows, %d folders, %d own instruments and %d own words (mean of %d runs)\n", kRows,
                kFolders, kOwn, kOwn, runs);
    std::printf("  wide digest:          %8.2f ms\n", wide / runs);
    std::printf("  18 crate sheets:      %8.2f ms\n", sheets / runs);
    std::printf("  folder digest (60):   %8.2f ms\n", folderDigest / runs);
    std::printf("  all at one CREATE:    %8.2f ms\n", (wide + sheets + folderDigest) / runs);
    std::printf("  (%zu bytes written)\n", bytes);

    const SampleIndex large = makeLibrary(kLargeRows);
    SheetHead sheet;
    sheet.target = target;
    sheet.target.bpm = 124;
    sheet.target.root = "A";
    sheet.target.scale = "minor";
    sheet.target.styleTags = { "dark", "warm" };
    sheet.target.styleWords = { "groove", "rolling" };
    const int slotInstruments[kCrateSlots] = { 0, 2, 5, 9, 11, 13, 14, 16 };
    for (size_t i = 0; i < sheet.slots.size(); ++i)
    {
        sheet.slots[i].instrument = slotInstruments[i];
        sheet.slots[i].styleWords = { "punchy", "deep", "wide" };
        sheet.slots[i].oneShot = i < 4;
    }
    sheet.slots[4].userInstrument = "own11";
    ServedHistory served;
    for (int i = 0; i < 100; ++i)
        served.push_back(large.rows[size_t(i * 37)].path);
    double digests = 0, picks = 0;
    size_t picked = 0;
    for (int r = 0; r < runs; ++r)
    {
        digests += millis([&] {
            // As the producer's start reads the library (AiProducerStart.cpp).
            const auto start = startDigests(large, vocab);
            bytes += start.wide.size();
            for (const auto& crateSheet : start.crateSheets)
                bytes += crateSheet.size();
            for (const auto& styles : start.styles)
                bytes += styles.size();
            const auto words = briefWords(brief, target);
            bytes += formatLibraryFolders(libraryFolders(large.rows, folders, 60, words)).size();
        });
        picks += millis([&] {
            for (const auto& crate : cratesForSheet(large, sheet, 1234 + r, &served))
                picked += crate.size();
        });
    }
    std::printf("a CREATE on %d rows (mean of %d runs)\n", kLargeRows, runs);
    std::printf("  the producer's start: %8.2f ms\n", digests / runs);
    std::printf("  the eight crates:     %8.2f ms (%zu picks)\n", picks / runs, picked / size_t(runs));
    std::printf("  together:             %8.2f ms (target below 150 ms)\n", (digests + picks) / runs);
    return picked > 0 ? 0 : 1;
}
