#include "corvel/midi/ClockFollower.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
constexpr double kShortestTickMs = 0.5;
constexpr double kLongestTickMs = 200.0;
constexpr double kSmoothing = 0.08;
constexpr double kSlowestBpm = 20.0;
constexpr double kFastestBpm = 400.0;
constexpr double kTempoTolerance = 0.05;
constexpr double kDriftBeats = 0.25;
} // namespace

void ClockFollower::setEnabled(bool on)
{
    clockBpm.store(0.0);
    resetPending.store(true);
    enabled.store(on);
}

bool ClockFollower::handle(int status, double nowMs, Transport& t)
{
    if (! enabled.load())
        return false;
    if (status != 0xF8 && status != 0xFA && status != 0xFB && status != 0xFC)
        return false;
    if (resetPending.exchange(false))
    {
        lastTickMs = tickIntervalMs = 0.0;
        tickCount = 0;
        tickInCycle = 0;
        running = false;
    }

    switch (status)
    {
    case 0xF8:
        tick(nowMs, t);
        break;
    case 0xFA:
        tickCount = 0;
        tickInCycle = 0;
        running = true;
        t.setPlaying(true);
        t.setPosition(0);
        break;
    case 0xFB:
        // A stopped transport restarts at 0; the first bar's re-alignment then moves it to
        // the beat the clock continues from.
        tickCount = std::llrint(t.beatAt(t.position.load()) * kTicksPerBeat);
        tickInCycle = 0;
        running = true;
        t.setPlaying(true);
        break;
    default:
        t.setPlaying(false);
        break;
    }
    return true;
}

void ClockFollower::tick(double nowMs, Transport& t)
{
    if (! running)
    {
        running = true;
        tickCount = 0;
        tickInCycle = 0;
        lastTickMs = nowMs;
        return;
    }

    ++tickCount;
    double dt = nowMs - lastTickMs;
    lastTickMs = nowMs;
    if (dt > kShortestTickMs && dt < kLongestTickMs)
    {
        if (tickIntervalMs > 0.0)
            dt = tickIntervalMs + (dt - tickIntervalMs) * kSmoothing;
        tickIntervalMs = dt;
        if (++tickInCycle == kTicksPerBeat)
        {
            tickInCycle = 0;
            const double bpm = 60000.0 / (dt * kTicksPerBeat);
            if (bpm > kSlowestBpm && bpm < kFastestBpm)
            {
                clockBpm.store(bpm);
                if (std::abs(bpm - t.tempo()) > kTempoTolerance)
                    t.setTempo(bpm);
            }
        }
    }

    if (tickInCycle == 0 && t.isPlaying())
    {
        const double expected = double(tickCount) / kTicksPerBeat;
        if (std::abs(t.beatAt(t.position.load()) - expected) > kDriftBeats)
            t.setPosition(t.sampleAtBeat(expected));
    }
}
} // namespace corvel::ui
