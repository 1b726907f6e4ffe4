#pragma once
// Generated sample paths for the benchmarks: pack folders, instrument folders and file names with
// tempo, key and take numbers, the way sample packs tend to name them.

#include "corvel/library/WordTables.h"

#include <string>
#include <vector>

namespace corvel::bench
{
inline std::vector<std::string> makeSamplePaths(int count)
{
    using namespace corvel::library;
    const char* packs[] = { "Deep House Essentials", "TrapLab_Vol.2", "Analog-Drums (Live)", "LoFiTapes", "Juno Chords" };
    std::vector<std::string> paths;
    paths.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        const auto instrument = std::string(kInstruments[i % kInstrumentCount].name);
        paths.push_back("C:/Users/mia/Music/Samples/" + std::string(packs[i % 5]) + "/" + instrument + "s/"
                        + "Custom" + std::to_string(i % 40) + "_" + instrument + "Loop_" + std::to_string(80 + i % 90)
                        + "bpm_" + std::string(kPitchNames[i % 12]) + "min_" + std::to_string(i) + ".wav");
    }
    return paths;
}
} // namespace corvel::bench
