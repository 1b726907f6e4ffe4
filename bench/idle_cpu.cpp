// The audio side at rest: the rig on the JACK dummy device with the transport stopped, an
// empty project and then 24 loaded players, each with the render workers the program picks
// (the cores less one, at most 7) and with none (CORVEL_RENDER_WORKERS=0). Each row is the
// process's CPU time over 10 s as a share of one core, with the window's 8 ms tick as far as
// the audio side needs it; the target is at most 5 % and no more than 1.2 times the figure
// without workers. Needs a JACK server, e.g. `jackd -d dummy -r 48000 -p 256`.
//
//   build/bench/bench_idle_cpu

#include "LiveRig.h"

#include <juce_events/juce_events.h>

#include <cstdio>

namespace
{
constexpr int kSettleMs = 2000;
constexpr int kMeasureMs = 10000;

/** The share of one core over the measured 10 s, or below 0 without a device. */
double idleShare(int workers, bool loaded, int& workerCount)
{
    auto host = corvel::bench::openHost(workers);
    if (host == nullptr)
        return -1.0;
    workerCount = host->engine.renderWorkers();
    if (loaded)
        corvel::bench::loadPlayers(*host, false);
    corvel::bench::tick(*host, kSettleMs);
    const double cpu = corvel::bench::processCpuSeconds();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    corvel::bench::tick(*host, kMeasureMs);
    const double wall = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    return (corvel::bench::processCpuSeconds() - cpu) / wall;
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto appData = corvel::bench::useTemporaryAppData();
    std::printf("%-50s %8s %10s %9s\n", "idle on the JACK dummy device, transport stopped", "workers", "CPU/core",
                "load avg");
    for (const bool loaded : { false, true })
    {
        double none = 0.0;
        for (const int workers : { 0, -1 })
        {
            int count = 0;
            const double share = idleShare(workers, loaded, count);
            if (share < 0.0)
                return 1;
            if (workers == 0)
                none = share;
            std::printf("%-50s %8d %9.2f%% %9.2f", loaded ? "24 loaded players" : "empty project", count, share * 100.0,
                        corvel::bench::loadAverage());
            if (workers != 0)
                std::printf("   (%.2fx the figure without workers)", share / std::max(1e-9, none));
            std::printf("\n");
        }
    }
    appData.deleteRecursively();
    return 0;
}
