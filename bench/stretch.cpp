// CPU cost and latency of the stretchers, per second of stereo output at 48 kHz in 256-frame
// blocks, driven the way a voice drives them. The last lines weigh eight stretched players
// against half of a block on one core, the budget the players' engine must fit.
//
//   build/bench/bench_stretch

#include "corvel/audio/ResampleStretcher.h"
#include "corvel/audio/RubberBandProcessor.h"
#include "corvel/audio/SignalsmithStretcher.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace
{
constexpr int kRate = 48000;
constexpr int kBlock = 256;
constexpr int kSeconds = 10;
constexpr int kPlayers = 8;
constexpr int kWarmBlocks = 64;

double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// A few seconds of something like music: a chord, a bass line and noise hits on the beat.
struct Stereo
{
    std::vector<float> l, r;
};

const Stereo& source()
{
    static const Stereo sig = [] {
        std::vector<float> l(size_t(kRate) * 8), r(l.size());
        unsigned seed = 1;
        for (size_t i = 0; i < l.size(); ++i)
        {
            const double t = double(i) / kRate;
            const double beat = std::fmod(t * 2.0, 1.0);
            seed = seed * 1664525u + 1013904223u;
            const double hit = std::exp(-beat * 30.0) * (double(seed >> 8) / 16777216.0 - 0.5);
            const double chord
                = 0.15 * (std::sin(6.2832 * 220 * t) + std::sin(6.2832 * 277.2 * t) + std::sin(6.2832 * 329.6 * t));
            const double bass = 0.3 * std::sin(6.2832 * (beat < 0.5 ? 55.0 : 73.4) * t);
            l[i] = float(chord + bass + hit);
            r[i] = float(chord * 0.8 + bass + hit * 0.7);
        }
        return Stereo{ l, r };
    }();
    return sig;
}

struct Result
{
    double cpuPerSecond = 0;  // CPU seconds per second of output
    double worstBlockUs = 0;  // after the ring has filled
    double firstBlocksUs = 0; // while it fills
    int short_ = 0;           // blocks that could not be pulled whole
    int latency = 0;
};

Result run(corvel::IStretcher& s)
{
    std::vector<float> work[2] = { std::vector<float>(4096), std::vector<float>(4096) };
    corvel::primeStretcher(s, work[0].data(), work[1].data(), 4096);
    const auto& l = source().l;
    const auto& r = source().r;
    std::vector<float> outL(kBlock), outR(kBlock);
    size_t pos = 0;
    Result res;
    res.latency = s.totalLatency();
    const double start = threadSeconds();
    // As the voice does: one push of what the stretcher wants per block (a full ring takes only
    // what fits), then one block pulled. The first pushes fill the ring and are the costly ones.
    for (int block = 0; block < kSeconds * kRate / kBlock; ++block)
    {
        const double t0 = threadSeconds();
        if (pos + 4096 > l.size())
            pos = 0;
        pos += size_t(std::max(0, s.push(l.data() + pos, r.data() + pos, std::max(1, s.inputWanted()))));
        const int got = s.pull(outL.data(), outR.data(), kBlock);
        res.short_ += got < kBlock;
        const double us = (threadSeconds() - t0) * 1e6;
        (block < kWarmBlocks ? res.firstBlocksUs : res.worstBlockUs)
            = std::max(block < kWarmBlocks ? res.firstBlocksUs : res.worstBlockUs, us);
    }
    res.cpuPerSecond = (threadSeconds() - start) / kSeconds;
    return res;
}

corvel::StretchParams paramsFor(int engine, double stretch, double semitones)
{
    corvel::StretchParams p;
    p.engine = engine;
    p.stretch = stretch;
    p.pitch = std::pow(2.0, semitones / 12.0);
    return p;
}

struct Case
{
    const char* name;
    double stretch, semitones;
};
const Case kCases[] = { { "stretch 0.5", 0.5, 0 },
                        { "stretch 1", 1.0, 0 },
                        { "stretch 2", 2.0, 0 },
                        { "transpose +12", 1.0, 12 },
                        { "transpose -12", 1.0, -12 } };

// Returns the CPU per second of each case, in case order.
std::vector<double> report(const char* engine,
                           const std::function<std::unique_ptr<corvel::IStretcher>(const corvel::StretchParams&)>& make,
                           int engineValue)
{
    std::vector<double> costs;
    for (const auto& c : kCases)
    {
        auto s = make(paramsFor(engineValue, c.stretch, c.semitones));
        const Result r = run(*s);
        costs.push_back(r.cpuPerSecond);
        std::printf(
            "%-23s %-14s %7.2f ms CPU/s  worst block %7.1f us (%7.1f us while filling)  short %d  latency %5d\n",
            engine, c.name, r.cpuPerSecond * 1e3, r.worstBlockUs, r.firstBlocksUs, r.short_, r.latency);
    }
    return costs;
}

void weigh(const char* name, const std::vector<double>& costs)
{
    std::printf("  %-7s", name);
    for (size_t i = 0; i < costs.size(); ++i)
        std::printf("  %s %5.1f %%", kCases[i].name, costs[i] * kPlayers * 100);
    std::printf("  -> %s\n", *std::max_element(costs.begin(), costs.end()) * kPlayers <= 0.5 ? "fits everywhere"
                             : costs[1] * kPlayers <= 0.5                                    ? "fits at stretch 1 only"
                                                                                             : "does not fit");
}
} // namespace

int main()
{
    std::printf("stereo, %d Hz, %d-frame blocks, %d s of output per row\n\n", kRate, kBlock, kSeconds);
    report(
        "resampler",
        [](const corvel::StretchParams& p) { return std::make_unique<corvel::ResampleStretcher>(kRate, p); }, 1);
    const auto finer = report(
        "rubber band finer (R3)",
        [](const corvel::StretchParams& p) {
            return std::make_unique<corvel::SignalsmithStretcher>(
                kRate, p, std::make_unique<corvel::RubberBandProcessor>(kRate, corvel::RubberBandEngine::finer));
        },
        0);
    const auto faster = report(
        "rubber band faster (R2)",
        [](const corvel::StretchParams& p) {
            return std::make_unique<corvel::SignalsmithStretcher>(
                kRate, p, std::make_unique<corvel::RubberBandProcessor>(kRate, corvel::RubberBandEngine::faster));
        },
        0);

    // Half a block of one core per block is half of the core's time.
    std::printf("\n%d players, share of one core (budget 50 %%, half of every block):\n", kPlayers);
    weigh("finer", finer);
    weigh("faster", faster);
    std::printf("players use the %s engine\n",
                corvel::kPlayerRubberBandEngine == corvel::RubberBandEngine::finer ? "finer" : "faster");
    return 0;
}
