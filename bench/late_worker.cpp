// How closely the render keeps to the players' share of the block (`Engine::kPlayersShare`)
// when a worker is still inside a player: a worker is held in one player, the callback spent
// 3 ms of the 5.3 ms block before the render, and the render leaves the player once 70 % of the
// block has gone since the callback's start. Rows: how far past that moment the render returned
// (from the later of the deadline and the worker's hold), against the margin the rest of the
// block leaves (target: within half of it, 0.8 ms, at p99).
//
// The render runs with real-time scheduling, as the device's thread does.
//
//   build/bench/bench_late_worker

#include "WorkerHold.h"

#include "corvel/audio/Engine.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/audio/RenderPool.h"
#include "corvel/audio/Transport.h"
#include "corvel/platform/ThreadUrgency.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace
{
using corvel::Engine;
using corvel::RenderPool;

constexpr int kBlock = 256;
constexpr double kRate = 48000.0;
constexpr int kHeld = Engine::kPlayers - 1;
constexpr int kRounds = 400;

/** A queued stop gives an idle player work for one block, so it goes to a worker. */
void giveWork(Engine& engine)
{
    corvel::PlayerEvent stop;
    stop.type = corvel::PlayerEvent::kStop;
    engine.player(kHeld).events.push(stop);
}

double percentile(std::vector<double> v, int p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * size_t(p) / 100)];
}
} // namespace

int main()
{
    setenv(RenderPool::kWorkersVariable, "1", 1);
    corvel::Transport transport;
    Engine engine;
    transport.prepare(kRate);
    transport.setTempo(120.0);
    transport.applyPendingTempo();
    engine.prepare(kRate, kBlock);
    std::vector<float> left(kBlock), right(kBlock);
    const auto render = [&] {
        transport.applyPendingTempo();
        engine.render(transport, left.data(), right.data(), kBlock, nullptr, nullptr, nullptr, nullptr, nullptr);
        transport.advance(kBlock);
    };
    for (int b = 0; b < 20; ++b) // the worker is up and asleep
    {
        giveWork(engine);
        render();
    }

    corvel::test::WorkerHold hold(kHeld);
    engine.setPlayerHook(&corvel::test::WorkerHold::hook, &hold);
    const bool urgent = corvel::platform::setCallingThreadUrgent(true);
    const int64_t blockNanos = int64_t(kBlock / kRate * 1e9);
    const int64_t spent = 3'000'000;
    std::vector<double> pastUs;
    int tries = 0;
    while ((int) pastUs.size() < kRounds && tries++ < 100 * kRounds)
    {
        hold.held = false;
        hold.release = false;
        hold.armed = true;
        giveWork(engine);
        const int64_t start = RenderPool::now();
        engine.setCallbackStart(start - spent);
        const int64_t deadline = start - spent + int64_t(Engine::kPlayersShare * double(blockNanos));
        render();
        const int64_t end = RenderPool::now();
        const bool wasHeld = hold.held.load();
        hold.armed = false;
        hold.release = true;
        engine.settleWorkers();
        if (wasHeld)
            pastUs.push_back(double(end - std::max(deadline, hold.heldAt.load())) / 1000.0);
    }
    if (urgent)
        corvel::platform::setCallingThreadUrgent(false);
    engine.setPlayerHook(nullptr, nullptr);
    if (pastUs.empty())
    {
        std::printf("no round left a player to the worker\n");
        return 1;
    }

    const double marginUs = (1.0 - Engine::kPlayersShare) * double(blockNanos) / 1000.0;
    std::printf("render thread: %s\n", urgent ? "real-time scheduling" : "ordinary scheduling (real-time refused)");
    std::printf("%-62s %9s %9s %9s\n", "a worker held in a player (256 fr blocks, 3 ms spent before)", "p50 us",
                "p99 us", "max us");
    std::printf("%-62s %9.1f %9.1f %9.1f\n", "the render's return past the players' share", percentile(pastUs, 50),
                percentile(pastUs, 99), *std::max_element(pastUs.begin(), pastUs.end()));
    std::printf("margin the rest of the block leaves: %.0f us (target: p99 within half of it, %.0f us); %d rounds\n",
                marginUs, marginUs / 2.0, (int) pastUs.size());
    return 0;
}
