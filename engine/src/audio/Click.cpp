#include "corvel/audio/Click.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
void Click::prepare(double rate)
{
    sampleRate = rate;
    // 48000 x 0.018 lands a hair under 864 in floating point; a whole burst must not lose its last sample.
    length = (std::int32_t) std::floor(rate * kBurstSeconds + 1.0e-6);
    remaining = 0;
    phase = 0.0f;
    level.jump(level.target());
}

bool Click::render(const Transport& transport, std::int64_t blockStart, int numSamples, float* left, float* right)
{
    std::fill(left, left + numSamples, 0.0f);
    std::fill(right, right + numSamples, 0.0f);
    const bool on = enabled.load(std::memory_order_relaxed);
    if (! on && remaining < 1)
        return false;

    level.advance(numSamples);
    const float gain = level.smoothed.load(std::memory_order_relaxed);

    // While stopped the position stands still, so a position on a beat would start a fresh burst
    // every block and buzz; the click therefore counts beats only while the transport plays.
    BeatTick beats[kMaxBeatsPerBlock];
    const int beatCount
        = on && transport.playing.load() ? transport.beatsInBlock(blockStart, numSamples, beats, kMaxBeatsPerBlock) : 0;
    constexpr float kTwoPi = 6.283185307179586f;
    const float step = (float) (kTwoPi / sampleRate);
    const float span = (float) std::max(length, 1);
    int next = 0;
    for (int i = 0; i < numSamples; ++i)
    {
        for (; next < beatCount && beats[next].offset == i; ++next)
        {
            remaining = length;
            frequency = beats[next].downbeat ? kBarHz : kBeatHz;
            phase = 0.0f;
        }
        if (remaining < 1)
            continue;
        const float e = (1.0f + std::cos(3.14159265358979f * (1.0f - (float) remaining / span))) * 0.5f;
        const float s = std::sin(phase) * e * e * gain;
        left[i] += s;
        right[i] += s;
        phase += frequency * step;
        if (phase > kTwoPi)
            phase -= kTwoPi;
        --remaining;
    }
    return true;
}
} // namespace corvel
