// The audio path under load for minutes on end: the rig on the JACK dummy device with 24
// players (12 one-bar loops through the time-stretcher, 12 one-shots on sixteenth notes), the
// transport running and a scene cell fired every 7.5 s, first with the render workers the
// program picks, then with none. Every cell runs all 24 players with their own settings (new
// parts for the one-shots, a new sample for two of them), so the load stays what it claims for
// the whole run; the bench checks after each cell how many players run and how many loops
// still play through the time-stretcher.
// Each run prints the blocks the audio server reported late (its xrun callback, as the host
// counts and logs them), the blocks the players' deadline cut short, the stalls ("DROPPED"),
// the process's CPU and the machine's load, and the "audio: N late blocks" lines it logged.
// The target: no more server-reported late blocks with workers than without. Needs a JACK
// server, e.g. `jackd -d dummy -r 48000 -p 256`.
//
//   build/bench/bench_soak [--minutes 10] [--workers n]   (--workers: that count only)

#include "LiveRig.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace corvel;

constexpr int kCellEveryMs = 7500;

/** A cell of the whole moment: all 24 players run in it with their own settings (`own`, taken
    from the players as loadPlayers set them), the stretched loops as they are, the one-shots on
    new sixteenth parts, and two of them on a new sample with the settings they play it with. */
Engine::LaunchPtr cell(const SessionData& own, int round)
{
    auto launch = std::make_unique<SceneLaunch>();
    launch->session = own;
    for (int i = 0; i < kPlayerCount; ++i)
    {
        LaunchSlot& slot = launch->slots[(size_t) i];
        slot.run = true;
        slot.audible = true;
        if (i < bench::kStretchedPlayers)
            continue;
        slot.notesChanged = true;
        slot.pattern = bench::sixteenths(i + round);
        if (i % 6 == 0)
        {
            slot.soundChanged = true;
            const std::string name = "swap" + std::to_string(i) + "-" + std::to_string(round % 2);
            slot.sample
                = bench::synthSample(name.c_str(), 0.25, unsigned(round * 31 + i), 90.0 + 20.0 * (round % 5), 25.0);
        }
    }
    return launch;
}

/** How many players run, and how many of the loops play through a time-stretcher. */
std::pair<int, int> runningAndStretched(Engine& engine)
{
    int running = 0, stretched = 0;
    for (int i = 0; i < kPlayerCount; ++i)
    {
        running += engine.player(i).runState.load() == PlayerState::kRunning ? 1 : 0;
        const auto* stretcher = engine.voicesOf(i).mainVoice.stretcher();
        stretched
            += i < bench::kStretchedPlayers && stretcher != nullptr && stretcher->settings().engine != kPitch ? 1 : 0;
    }
    return { running, stretched };
}

struct Result
{
    int workers = 0;
    int64_t serverLate = 0, deadlineLate = 0, stalls = 0, launches = 0;
    uint64_t blocks = 0;
    double cpuShare = 0.0, loadStart = 0.0, loadEnd = 0.0;
    int fewestRunning = kPlayerCount, fewestStretched = bench::kStretchedPlayers; // after each cell
    bool ok = false;
};

Result soak(int workers, int minutes)
{
    Result r;
    auto host = bench::openHost(workers);
    if (host == nullptr)
        return r;
    r.workers = host->engine.renderWorkers();
    const auto loggedBefore = bench::logLines(" late blocks").size();
    bench::loadPlayers(*host, true);
    SessionData own;
    Engine::snapshot(own, host->engine, host->transport); // each player's own settings, for the cells
    host->transport.setTempo(120.0);
    host->transport.setPlaying(true);
    bench::tick(*host, 2000); // stretchers built, players started
    const int64_t lateBefore = host->pollLateBlocks();
    const int64_t cutBefore = host->engine.lateBlocks();
    const int64_t stallsBefore = host->engine.stallCount();
    const uint64_t blocksBefore = host->blocksRendered.load();
    r.loadStart = bench::loadAverage();
    const double cpu = bench::processCpuSeconds();
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const int rounds = minutes * 60 * 1000 / kCellEveryMs;
    for (int round = 0; round < rounds; ++round)
    {
        auto next = cell(own, round);
        host->engine.pushLaunch(next);
        bench::tick(*host, kCellEveryMs);
        while (host->engine.popReturnedLaunch() != nullptr)
        {
        }
        // The load it claims, all the way through: every player running, every loop stretched.
        const auto [running, stretched] = runningAndStretched(host->engine);
        r.fewestRunning = std::min(r.fewestRunning, running);
        r.fewestStretched = std::min(r.fewestStretched, stretched);
        if (round % 8 == 7)
            std::printf("  %d workers, %.1f min: %lld late blocks so far, %d players running, %d stretched\n",
                        r.workers, (round + 1) * kCellEveryMs / 60000.0,
                        (long long) (host->pollLateBlocks() - lateBefore), running, stretched);
        std::fflush(stdout);
    }
    const double wall = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
    r.cpuShare = (bench::processCpuSeconds() - cpu) / wall;
    r.loadEnd = bench::loadAverage();
    r.serverLate = host->pollLateBlocks() - lateBefore;
    r.deadlineLate = host->engine.lateBlocks() - cutBefore;
    r.stalls = host->engine.stallCount() - stallsBefore;
    r.blocks = host->blocksRendered.load() - blocksBefore;
    r.launches = host->engine.launchesApplied.load();
    host.reset();
    const auto logged = bench::logLines(" late blocks");
    std::printf("  logged (%d lines):\n", logged.size() - loggedBefore);
    for (int i = loggedBefore; i < logged.size(); ++i)
        std::printf("    %s\n", logged[i].toRawUTF8());
    r.ok = true;
    return r;
}
} // namespace

int main(int argc, char** argv)
{
    int minutes = 10;
    std::vector<int> counts{ -1, 0 };
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (std::strcmp(argv[i], "--minutes") == 0)
            minutes = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--workers") == 0)
            counts = { std::atoi(argv[i + 1]) };
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto appData = bench::useTemporaryAppData();
    std::vector<Result> results;
    for (const int workers : counts)
    {
        std::printf("soak: %d min, %s workers\n", minutes,
                    workers < 0 ? "the default" : std::to_string(workers).c_str());
        results.push_back(soak(workers, minutes));
        if (! results.back().ok)
            return 1;
    }
    std::printf("\n%-8s %8s %12s %13s %8s %9s %9s %10s %16s %18s\n", "workers", "minutes", "server late",
                "deadline cut", "DROPPED", "launches", "blocks", "CPU/core", "load avg", "running/stretched");
    for (const auto& r : results)
        std::printf("%-8d %8d %12lld %13lld %8lld %9lld %9llu %9.1f%% %7.1f -> %5.1f %12d / %d\n", r.workers, minutes,
                    (long long) r.serverLate, (long long) r.deadlineLate, (long long) r.stalls, (long long) r.launches,
                    (unsigned long long) r.blocks, r.cpuShare * 100.0, r.loadStart, r.loadEnd, r.fewestRunning,
                    r.fewestStretched);
    std::printf("(running/stretched: the fewest players running, and loops through the time-stretcher, after any "
                "cell; the load is 24 / 12)\n");
    appData.deleteRecursively();
    return 0;
}
