#include "corvel/audio/BeatClock.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
void BeatClock::prepare(double rate)
{
    sampleRate = rate;
    position = 0;
    anchorSample = 0;
    anchorBeat = 0.0;
}

void BeatClock::setTempo(double newBpm)
{
    pendingBpm = std::clamp(newBpm, kMinBpm, kMaxBpm);
}

void BeatClock::applyPendingTempo()
{
    const double wanted = pendingBpm.exchange(0.0);
    if (wanted <= 0.0 || wanted == bpm.load())
        return;
    // Re-anchor at the current position so that the beats already played keep their numbers.
    const auto p = position.load();
    anchorBeat = beatAt(p);
    anchorSample = p;
    bpm = wanted;
}

void BeatClock::setPlaying(bool on)
{
    if (playing.exchange(on) || ! on)
        return;
    position = 0;
    anchorSample = 0;
    anchorBeat = 0.0;
}

void BeatClock::advance(int samples)
{
    if (playing.load())
        position += samples;
}

double BeatClock::samplesPerBeat() const
{
    return sampleRate.load() * 60.0 / std::max(1.0, bpm.load());
}

double BeatClock::beatAt(std::int64_t sample) const
{
    return anchorBeat.load() + (double) (sample - anchorSample.load()) / samplesPerBeat();
}

int BeatClock::beatsInBlock(std::int64_t start, int length, Tick* out, int capacity) const
{
    if (out == nullptr || capacity < 1 || length < 1)
        return 0;
    const double spb = samplesPerBeat();
    const auto fromSample = anchorSample.load();
    const double fromBeat = anchorBeat.load();
    int count = 0;
    for (double g = std::ceil(fromBeat + (double) (start - fromSample) / spb);; g += 1.0)
    {
        const auto sample = fromSample + std::llrint((g - fromBeat) * spb);
        if (sample >= start + length)
            break;
        if (sample < start)
            continue;
        const auto beat = (std::int64_t) g;
        out[count++] = { (std::int32_t) (sample - start), beat, (std::int64_t) std::floor(g * 0.25), beat % 4 == 0 };
        if (count == capacity)
            break;
    }
    return count;
}
} // namespace corvel
