// Times ranking a library of 100,000 rows for the eight slots of a plan: each slot's candidates
// (its instrument's rows) and, as the worst case, every row of the library for each slot.

#include "corvel/library/Picks.h"
#include "BenchTiming.h"
#include "corvel/library/WordTables.h"

#include <cstdio>

using namespace corvel::library;
using corvel::bench::millis;

namespace
{
constexpr int kRows = 100000;

SampleIndex makeLibrary()
{
    std::vector<SampleTags> rows(kRows);
    for (int i = 0; i < kRows; ++i)
    {
        auto& r = rows[size_t(i)];
        const int instrument = i % kInstrumentCount;
        r.path = "/home/mia/Samples/Pack " + std::to_string(i / 500) + "/" + std::string(kInstruments[instrument].name)
                 + "/Deep " + std::string(kGenres[i % 19]) + " take " + std::to_string(i) + ".wav";
        r.kind = tagField<int32_t>(i % 2, 0.8f, TagSource::filename);
        r.bpm = tagField<int32_t>(80 + i % 90, 0.75f, TagSource::filename);
        r.root = tagField<std::string>(std::string(kPitchNames[i % 12]), 0.8f, TagSource::filename);
        r.scale = tagField<std::string>(std::string(kScales[i % 5]), 0.8f, TagSource::filename);
        r.instrument = tagField<int32_t>(instrument, 0.9f, TagSource::folder);
        if (i % 3 != 0)
            r.genre = tagField<std::string>(std::string(kGenres[i % 19]), 0.6f, TagSource::folder);
        r.style = tagField<std::string>(i % 2 == 0 ? "dark warm wide" : "bright punchy", 0.7f, TagSource::filename);
    }
    SampleIndex index;
    index.upsert(rows);
    return index;
}
} // namespace

int main()
{
    const SampleIndex index = makeLibrary();
    Target target;
    target.bpm = 124;
    target.genre = "house";
    target.genre2 = "disco";
    target.root = "A";
    target.scale = "minor";
    target.styleTags = { "dark", "warm" };
    target.styleWords = { "groovy", "vinyl" };
    const int slotInstruments[8] = { 0, 2, 5, 9, 11, 13, 14, 16 };
    std::array<SlotAsk, 8> slots;
    for (size_t s = 0; s < slots.size(); ++s)
    {
        slots[s].instrument = slotInstruments[s];
        slots[s].styleWords = { "punchy", "deep", "wide" };
        slots[s].oneShot = s < 4;
        slots[s].folder = std::make_pair("Pack 7", "/home/mia/Samples/Pack 7/");
    }
    ServedHistory served;
    for (int i = 0; i < 100; ++i)
        served.push_back(index.rows[size_t(i * 37)].path);

    std::vector<const SampleTags*> all;
    for (const auto& r : index.rows)
        all.push_back(&r);

    size_t ranked = 0;
    const double slotMs = millis([&] {
        for (const SlotAsk& slot : slots)
        {
            const auto candidates = index.candidates(familyOf(slot.instrument), slot.instrument, slot.userInstrument);
            ranked += rankCandidates(candidates, target, slot, 1234, int32_t(candidates.size()), &served).size();
        }
    });
    size_t rankedAll = 0;
    const double allMs = millis([&] {
        for (const SlotAsk& slot : slots)
            rankedAll += rankCandidates(all, target, slot, 1234, kRows, &served).size();
    });

    std::printf("ranking, %d rows, 8 slots, 100 served\n", kRows);
    std::printf("  each slot's candidates: %8.1f ms (%zu rows ranked)\n", slotMs, ranked);
    std::printf("  every row for each slot: %7.1f ms (%zu rows ranked)\n", allMs, rankedAll);
    std::printf("  peak memory:            %8.1f MB\n", corvel::bench::peakMemoryMb());
    return ranked > 0 ? 0 : 1;
}
