#pragma once
// Follows an external MIDI clock: times the incoming ticks into a tempo and keeps the
// transport's play state and position with the clock's start, continue and stop. The timing
// belongs to the MIDI input thread; other threads switch it on or off and read the tempo.

#include "corvel/audio/Transport.h"

#include <atomic>
#include <cstdint>

namespace corvel::ui
{
class ClockFollower
{
public:
    static constexpr int32_t kTicksPerBeat = 24;

    /** Any thread. Every switch, on or off, starts the timing afresh. */
    void setEnabled(bool on);
    bool isEnabled() const { return enabled.load(std::memory_order_relaxed); }
    /** The last tempo taken from the clock; 0 before the first. */
    double bpm() const { return clockBpm.load(std::memory_order_relaxed); }

    /** MIDI input thread: clock (0xF8), start (0xFA), continue (0xFB) or stop (0xFC). False,
        with nothing done, for other messages or while following is off. */
    bool handle(int status, double nowMs, Transport& t);

private:
    void tick(double nowMs, Transport& t);

    std::atomic<bool> enabled{ false };
    std::atomic<bool> resetPending{ false };
    std::atomic<double> clockBpm{ 0.0 };

    // MIDI input thread only.
    double lastTickMs = 0.0;
    double tickIntervalMs = 0.0;
    int64_t tickCount = 0;
    int32_t tickInCycle = 0;
    bool running = false;
};
} // namespace corvel::ui
