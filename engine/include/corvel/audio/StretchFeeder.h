#pragma once

#include "corvel/audio/Stretcher.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace corvel
{
struct PlayerState;

/** Builds and primes time-stretchers ahead of the audio thread, which must never do either:
    every registered player keeps one primed stretcher waiting in its inbox, a second one joins
    when its stretch configuration changes, and returned stretchers are reset for reuse or
    destroyed here. */
class StretchFeeder
{
public:
    StretchFeeder() = default;
    ~StretchFeeder();
    StretchFeeder(const StretchFeeder&) = delete;
    StretchFeeder& operator=(const StretchFeeder&) = delete;

    /** Before the thread starts; entries are never removed while it runs. */
    void addPlayer(PlayerState& player);

    /** Sets the device rate; starts the thread unless it already runs. */
    void start(int rate);

    /** Sets the device rate without starting the thread: offline renders call pass themselves. */
    void setRate(int rate) { deviceRate.store(rate, std::memory_order_relaxed); }

    /** Stops and joins the thread; never call it from the feeder thread. */
    void stop();

    /** One sweep over all players. The thread calls it; offline renders call it directly.
        True when it built, reused or freed a stretcher. */
    bool pass();

    /** The thread sweeps every millisecond, and every `kRestingIntervalMs` once this many
        sweeps in a row found nothing to do. */
    static constexpr int kPassesBeforeResting = 200;
    static constexpr int kRestingIntervalMs = 5;

    int rate() const { return deviceRate.load(std::memory_order_relaxed); }
    bool running() const { return run.load(); }

private:
    struct Entry
    {
        PlayerState* player;
        StretchSettings last{ 48000, 0, 0, 0, 0 };
        int32_t made = 0;
    };

    bool serve(Entry& entry, int32_t rateNow);

    std::vector<Entry> entries;
    std::thread thread;
    std::atomic<bool> run{ false };
    std::atomic<int32_t> deviceRate{ 48000 };
    std::vector<float> workLeft, workRight;
};
} // namespace corvel
