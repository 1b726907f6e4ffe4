// Times the sample-name words parser on 100,000 generated sample paths.

#include "BenchTiming.h"
#include "SamplePaths.h"
#include "corvel/library/NameParser.h"

#include <cstdio>

int main()
{
    constexpr int kPaths = 100000;
    const auto paths = corvel::bench::makeSamplePaths(kPaths);
    size_t withTempo = 0, withKey = 0, withInstrument = 0;
    const double ms = corvel::bench::millis([&] {
        for (const auto& p : paths)
        {
            const auto row = corvel::library::parseSampleName(p);
            withTempo += size_t(row.bpm.value.has_value());
            withKey += size_t(row.root.value.has_value());
            withInstrument += size_t(row.instrument.value.has_value());
        }
    });
    std::printf("name parser, %d generated sample paths\n", kPaths);
    std::printf("  parseSampleName: %8.1f ms (%.2f us a path)\n", ms, ms * 1000.0 / kPaths);
    std::printf("  rows with tempo %zu, key %zu, instrument %zu\n", withTempo, withKey, withInstrument);
    return withTempo == size_t(kPaths) ? 0 : 1;
}
