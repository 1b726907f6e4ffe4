// Times the SAMPLES table's rebuild (`refreshRows`: filter, copy, sort, bands, layout) on 10,000
// and 50,000 rows, unsorted and sorted by KIND, and on 100,000 rows sorted by every column and
// through a chip click. The table repaints from its own copy, so this is what every edit, chip
// click and batch of a run costs.

#include "BenchTiming.h"
#include "corvel/library/WordTables.h"
#include "corvel/ui/ai/AiPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
double median(std::vector<double> runs)
{
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

template <typename Fn>
std::vector<double> timed(int times, Fn&& fn)
{
    std::vector<double> runs;
    for (int i = 0; i < times; ++i)
        runs.push_back(corvel::bench::millis(fn));
    return runs;
}

std::vector<corvel::library::SampleTags> makeRows(int count)
{
    using namespace corvel::library;
    std::vector<SampleTags> rows(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        auto& row = rows[size_t(i)];
        row.path = "/music/Pack" + std::to_string(i % 40) + "/Kicks/kick " + std::to_string(i) + ".wav";
        row.kind = tagField(int32_t(i % 2), 0.9f, TagSource::filename);
        row.instrument = tagField(int32_t(i % 18), 0.9f, TagSource::filename);
        row.genre = tagField(std::string(i % 3 ? "house" : "techno"), 0.8f, TagSource::ai);
        row.style = tagField(std::string("warm dark"), 0.8f, TagSource::ai);
        if (i % 4 != 0)
            row.bpm = tagField(int32_t(80 + i % 90), 0.9f, TagSource::filename);
        if (i % 5 != 0)
        {
            row.root = tagField(std::string(kPitchNames[i % 12]), 0.9f, TagSource::filename);
            row.scale = tagField(std::string(i % 2 ? "minor" : "major"), 0.9f, TagSource::filename);
        }
    }
    return rows;
}
} // namespace

int main()
{
    // Settings of a scratch folder, never the musician's.
    const juce::File scratch = juce::File::createTempFile("corvel-bench-table");
    scratch.createDirectory();
    setenv("XDG_CONFIG_HOME", scratch.getFullPathName().toRawUTF8(), 1);
    {
        juce::ScopedJuceInitialiser_GUI juce;
        for (const int count : { 10000, 50000 })
        {
            corvel::ui::TagLibrary library(scratch);
            library.upsert(makeRows(count));
            corvel::ui::AiPanel panel(library);
            panel.samples().setSize(1100, 700);
            for (const bool sorted : { false, true })
            {
                if (sorted)
                    panel.sortByWord("kind", true);
                const auto runs = timed(7, [&] { panel.refreshRows(); });
                std::printf("refreshRows, %5d rows%s: median %7.2f ms, worst %7.2f ms\n", count,
                            sorted ? ", sorted by KIND" : "                ", median(runs),
                            *std::max_element(runs.begin(), runs.end()));
            }
        }

        // A producer's library: every column's sort, and a chip click (the genre chip "house"
        // on and off), which refreshes the table as well. Target: below 50 ms each.
        constexpr int kLarge = 100000;
        corvel::ui::TagLibrary library(scratch);
        library.upsert(makeRows(kLarge));
        corvel::ui::AiPanel panel(library);
        panel.samples().setSize(1100, 700);
        const char* columns[] = { "file", "instrument", "kind", "bpm", "key", "genre", "style" };
        double worst = 0;
        for (const char* column : columns)
        {
            panel.sortByWord(column, false);
            const auto runs = timed(5, [&] { panel.refreshRows(); });
            worst = std::max(worst, median(runs));
            std::printf("refreshRows, %d rows, sorted by %-10s: median %7.2f ms\n", kLarge, column, median(runs));
        }
        const auto clicks = timed(6, [&] { panel.toggleBandWord("genre", "house"); });
        std::printf("chip click, %d rows, sorted by style:      median %7.2f ms, worst %7.2f ms\n", kLarge,
                    median(clicks), *std::max_element(clicks.begin(), clicks.end()));
        std::printf("slowest sorted refresh of %d rows: %.2f ms (target below 50 ms)\n", kLarge, worst);
    }
    scratch.deleteRecursively();
    return 0;
}
