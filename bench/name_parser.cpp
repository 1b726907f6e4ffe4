// Times the sample-name words parser on 100,000 generated sample paths and on 100,000 names laid
// out as sample packs write them, each with whole words alone and with glued tokens (Kick01,
// 808Kick) read too, so that the cost of reading glued tokens shows on its own.

#include "BenchTiming.h"
#include "SamplePaths.h"
#include "corvel/library/NameParser.h"

#include <algorithm>
#include <cstdio>

using corvel::library::GluedTokens;

namespace
{
constexpr int kPaths = 100000;

struct Run
{
    double ms = 0;
    size_t withTempo = 0, withKind = 0, withInstrument = 0;
};

void parseRange(const std::vector<std::string>& paths, size_t from, size_t to, GluedTokens glued, Run& run)
{
    run.ms += corvel::bench::millis([&] {
        for (size_t i = from; i < to; ++i)
        {
            const auto row = corvel::library::parseSampleName(paths[i], glued);
            run.withTempo += size_t(row.bpm.value.has_value());
            run.withKind += size_t(row.kind.value.has_value());
            run.withInstrument += size_t(row.instrument.value.has_value());
        }
    });
}

struct Both
{
    Run whole, glued;
};

// Both readings in turns over slices of a few thousand paths, so that a busy machine weighs on
// both alike; the best of five rounds of each.
Both bestOfBoth(const std::vector<std::string>& paths)
{
    constexpr size_t kSlice = 2000;
    Both best;
    for (int round = 0; round < 5; ++round)
    {
        Both now;
        for (size_t from = 0; from < paths.size(); from += kSlice)
        {
            // Each reading goes first on every other slice: the second finds the paths warm.
            const size_t to = std::min(paths.size(), from + kSlice);
            const bool wholeFirst = (from / kSlice) % 2 == 0;
            parseRange(paths, from, to, wholeFirst ? GluedTokens::ignored : GluedTokens::read,
                       wholeFirst ? now.whole : now.glued);
            parseRange(paths, from, to, wholeFirst ? GluedTokens::read : GluedTokens::ignored,
                       wholeFirst ? now.glued : now.whole);
        }
        if (round == 0 || now.whole.ms < best.whole.ms)
            best.whole = now.whole;
        if (round == 0 || now.glued.ms < best.glued.ms)
            best.glued = now.glued;
    }
    return best;
}

void line(const char* what, const Run& run, size_t paths)
{
    std::printf("  %-18s %8.1f ms (%.2f us a path, %.0f paths/s); rows with kind %zu, instrument %zu\n", what, run.ms,
                run.ms * 1000.0 / double(paths), double(paths) * 1000.0 / run.ms, run.withKind, run.withInstrument);
}

Both report(const char* what, const std::vector<std::string>& paths)
{
    const auto both = bestOfBoth(paths);
    std::printf("%s, %zu paths\n", what, paths.size());
    line("whole words only:", both.whole, paths.size());
    line("glued tokens read:", both.glued, paths.size());
    return both;
}
} // namespace

int main()
{
    const auto generated = corvel::bench::makeSamplePaths(kPaths);
    auto packs = corvel::bench::makeLibraryPaths(kPaths, 200);
    for (auto& p : packs)
        p = "/home/mia/Samples/" + p;

    std::printf("name parser (best of 5)\n");
    const auto a = report("generated sample paths", generated);
    const auto b = report("sample pack names", packs);
    const double whole = a.whole.ms + b.whole.ms, glued = a.glued.ms + b.glued.ms;
    std::printf("  reading glued tokens: %.1f %% of the parser's time (%.1f ms of %.1f ms)\n",
                100.0 * (glued - whole) / glued, glued - whole, glued);
    return a.glued.withTempo == size_t(kPaths) ? 0 : 1;
}
