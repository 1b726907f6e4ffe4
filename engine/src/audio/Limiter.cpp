#include "corvel/audio/Limiter.h"

#include "corvel/audio/Levels.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
Limiter::Limiter() { prepare(48000.0); }

int Limiter::lookaheadFor(double rate)
{
    const double r = std::max(1.0, rate);
    const int frames = (int) std::round(r * 0.002) & ~1;
    return std::max(2, frames);
}

void Limiter::prepare(double rate)
{
    const double r = std::max(1.0, rate);
    lookaheadFrames = lookaheadFor(r);
    boxLength = lookaheadFrames / 2 + 1;
    delayL.assign((size_t) lookaheadFrames, 0.0f);
    delayR.assign((size_t) lookaheadFrames, 0.0f);
    delayIndex = 0;
    windowValues.assign((size_t) lookaheadFrames + 2, 1.0f);
    windowStamps.assign((size_t) lookaheadFrames + 2, 0);
    windowHead = windowSize = 0;
    frame = 0;
    envelope = 1.0f;
    box1.assign((size_t) boxLength, 1.0);
    box2.assign((size_t) boxLength, 1.0);
    sum1 = sum2 = boxLength;
    boxIndex = 0;
    lastGain = 1.0f;
    steadyFrames = 0;
    on = true;
    mix = 1.0f;
    ceiling = levels::fromDb(-0.3f);
    release = (float) std::exp(-1.0 / (r * 0.12));
    mixStep = levels::fadeStep(r);
    meter.store(0.0f, std::memory_order_release);
}

void Limiter::configure(bool isOn, float ceilingDb, float releaseMs, double rate) noexcept
{
    const double r = std::max(1.0, rate);
    on = isOn;
    ceiling = levels::fromDb(std::clamp(ceilingDb, -12.0f, 0.0f));
    release = levels::onePole(std::clamp(releaseMs, 10.0f, 1000.0f), r);
    mixStep = levels::fadeStep(r);
}

void Limiter::process(float& left, float& right) noexcept
{
    const float outL = delayL[(size_t) delayIndex], outR = delayR[(size_t) delayIndex];
    delayL[(size_t) delayIndex] = left;
    delayR[(size_t) delayIndex] = right;
    if (++delayIndex >= lookaheadFrames)
        delayIndex = 0;

    const float peak = std::max(std::abs(left), std::abs(right));
    const bool mixSettled = on ? mix >= 1.0f : mix <= 0.0f;
    if (peak <= ceiling && mixSettled && steadyFrames >= 2 * int64_t(boxLength))
    {
        // At rest (no peak over the ceiling within the window and both smoothers full of the
        // same value) every stage would give again what it holds: the window keeps its one
        // entry of 1 with this frame's stamp, the envelope stays 1, the sums do not move and
        // the gain is the last one. Only the delay, the indices and the stamp move on, as
        // they would, so the frames that follow are the same to the bit.
        windowStamps[(size_t) windowHead] = frame;
        ++frame;
        if (++boxIndex >= boxLength)
            boxIndex = 0;
        ++steadyFrames;
        const float g = (lastGain - 1.0f) * mix + 1.0f;
        left = outL * g;
        right = outR * g;
        return;
    }
    const float need = peak > ceiling ? ceiling / peak : 1.0f;

    // The window's ring index wraps by a comparison: a division on every frame of every block
    // was the chain's largest cost at rest.
    const int capacity = (int) windowValues.size();
    const auto wrap = [capacity](int i) { return i >= capacity ? i - capacity : i; };
    while (windowSize > 0)
    {
        const int back = wrap(windowHead + windowSize - 1);
        if (windowValues[(size_t) back] < need)
            break;
        --windowSize;
    }
    const int slot = wrap(windowHead + windowSize);
    windowValues[(size_t) slot] = need;
    windowStamps[(size_t) slot] = frame;
    ++windowSize;
    while (frame - windowStamps[(size_t) windowHead] >= lookaheadFrames + 1)
    {
        windowHead = wrap(windowHead + 1);
        --windowSize;
    }
    const float minimum = windowValues[(size_t) windowHead];
    ++frame;

    envelope = minimum <= envelope ? minimum : minimum + (envelope - minimum) * release;
    // An envelope of 1 means every need in the window is 1: the window holds just this one.
    steadyFrames = envelope == 1.0f && need == 1.0f ? steadyFrames + 1 : 0;

    sum1 += envelope - box1[(size_t) boxIndex];
    box1[(size_t) boxIndex] = envelope;
    const double smooth1 = sum1 / boxLength;
    sum2 += smooth1 - box2[(size_t) boxIndex];
    box2[(size_t) boxIndex] = smooth1;
    if (++boxIndex >= boxLength)
        boxIndex = 0;
    const float t = (float) (sum2 / boxLength);
    lastGain = t;

    mix = on ? std::min(1.0f, mix + mixStep) : std::max(0.0f, mix - mixStep);
    const float g = (t - 1.0f) * mix + 1.0f;
    left = outL * g;
    right = outR * g;
}

void Limiter::publishMeter() noexcept
{
    const float db = lastGain < 1.0f ? levels::toDb(std::max(lastGain, 1.0e-6f)) : 0.0f;
    meter.store(db, std::memory_order_release);
}
} // namespace corvel
