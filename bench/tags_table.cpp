// Times the tags table on a library of 100,000 rows: writing the text, reading it back and
// upserting the rows into an index (as new rows, then again as a re-analysis of known ones).
// Prints the peak resident memory of the whole run.

#include "BenchTiming.h"
#include "corvel/library/SampleIndex.h"
#include "corvel/library/TagsCsv.h"
#include "corvel/library/WordTables.h"

#include <cstdio>

using namespace corvel::library;
using corvel::bench::millis;

namespace
{
constexpr int kRows = 100000;

std::vector<SampleTags> makeRows()
{
    std::vector<SampleTags> rows(kRows);
    for (int i = 0; i < kRows; ++i)
    {
        auto& r = rows[size_t(i)];
        const int instrument = i % kInstrumentCount;
        r.path = "C:/Samples/Pack " + std::to_string(i / 500) + "/" + std::string(kInstruments[instrument].name)
                 + "/Sample, take " + std::to_string(i) + ".wav";
        r.kind.value = i % 2;
        r.kind.confidence = 0.8f;
        r.kind.source = TagSource::filename;
        r.bpm.value = 80 + i % 90;
        r.bpm.confidence = 0.75f;
        r.bpm.source = TagSource::ai;
        r.root.value = std::string(kPitchNames[i % 12]);
        r.root.confidence = 0.9f;
        r.scale.value = std::string(kScales[i % 5]);
        r.scale.confidence = 0.9f;
        r.instrument.value = instrument;
        r.instrument.confidence = 0.95f;
        r.genre.value = std::string(kGenres[i % 19]);
        r.genre.confidence = 0.6f;
        r.style.value = "dark warm wide";
        r.style.confidence = 0.7f;
        if (i % 10 == 0)
        {
            r.notes.value = "kept by hand,\nsecond line";
            r.notes.confidence = 1.0f;
            r.notes.source = TagSource::user;
        }
        r.asked = i % 3;
    }
    return rows;
}
} // namespace

int main()
{
    const auto rows = makeRows();

    std::string text;
    const double writeMs = millis([&] { text = writeTagsCsv(rows); });
    std::vector<SampleTags> read;
    const double readMs = millis([&] { read = readTagsCsv(text); });

    SampleIndex index;
    unsigned int added = 0;
    const double addMs = millis([&] { added = index.upsert(rows); });
    const double mergeMs = millis([&] { index.upsert(read); });

    std::printf("tags table, %d rows (%.1f MB of text)\n", kRows, double(text.size()) / 1e6);
    std::printf("  format:         %8.1f ms\n", writeMs);
    std::printf("  parse:          %8.1f ms (%zu rows)\n", readMs, read.size());
    std::printf("  upsert new:     %8.1f ms (%u added)\n", addMs, added);
    std::printf("  upsert known:   %8.1f ms\n", mergeMs);
    std::printf("  peak memory:    %8.1f MB\n", corvel::bench::peakMemoryMb());
    return read.size() == rows.size() && added == unsigned(kRows) ? 0 : 1;
}
