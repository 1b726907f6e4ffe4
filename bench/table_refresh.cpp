// Times the SAMPLES table's rebuild (`refreshRows`: filter, copy, sort, bands, layout) on 10,000
// and 50,000 rows, unsorted and sorted by KIND. The table repaints from its own copy, so this is
// what every edit, chip click and batch of a run costs.

#include "BenchTiming.h"
#include "corvel/ui/ai/AiPanel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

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
            std::vector<corvel::library::SampleTags> rows(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
            {
                auto& row = rows[size_t(i)];
                row.path = "/music/Pack" + std::to_string(i % 40) + "/Kicks/kick " + std::to_string(i) + ".wav";
                row.kind = corvel::library::tagField(int32_t(i % 2), 0.9f, corvel::library::TagSource::filename);
                row.instrument = corvel::library::tagField(int32_t(i % 18), 0.9f, corvel::library::TagSource::filename);
                row.genre = corvel::library::tagField(std::string(i % 3 ? "house" : "techno"), 0.8f,
                                                      corvel::library::TagSource::ai);
                row.style = corvel::library::tagField(std::string("warm dark"), 0.8f, corvel::library::TagSource::ai);
            }
            library.upsert(rows);
            corvel::ui::AiPanel panel(library);
            panel.samples().setSize(1100, 700);
            for (const bool sorted : { false, true })
            {
                if (sorted)
                    panel.sortByWord("kind", true);
                std::vector<double> runs;
                for (int i = 0; i < 7; ++i)
                    runs.push_back(corvel::bench::millis([&] { panel.refreshRows(); }));
                std::sort(runs.begin(), runs.end());
                std::printf("refreshRows, %5d rows%s: median %7.2f ms, worst %7.2f ms\n", count,
                            sorted ? ", sorted by KIND" : "                ", runs[runs.size() / 2], runs.back());
            }
        }
    }
    scratch.deleteRecursively();
    return 0;
}
