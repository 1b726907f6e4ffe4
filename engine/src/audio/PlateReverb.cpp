#include "corvel/audio/PlateReverb.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
namespace
{
constexpr double kTwoPi = 6.28318530717958647692;
constexpr double kMaxScale = 1.3;
constexpr double kTankLengthSum = 21589.0; // the eight tank lines at the reference rate
constexpr float kDefaultScale = 0.875f;    // size 0.5
constexpr float kModulationReference = 8.0f;

constexpr int kAllPassLengths[8] = { 142, 107, 379, 277, 672, 908, 1800, 2656 };
constexpr float kAllPassCoefficients[8] = { 0.75f, 0.75f, 0.625f, 0.625f, 0.7f, 0.7f, 0.5f, 0.5f };
constexpr int kDelayLengths[4] = { 4453, 4217, 3720, 3163 };
constexpr float kLfoHz[2] = { 0.93f, 1.31f };
constexpr int kTapReference[14] = { 266, 2974, 1913, 1996, 1990, 187, 1066, 353, 3627, 1228, 2673, 2111, 335, 121 };

float quantisedScale(float size)
{
    const float steps = std::round(std::clamp(size, 0.0f, 1.0f) * 32.0f); // half away from zero
    return steps / 32.0f * 0.85f + 0.45f;
}

float decayGainFor(float sizeScale, float decayMs)
{
    const double tripSeconds = sizeScale * kTankLengthSum / PlateReverb::kReferenceRate;
    const double gain = std::pow(10.0, -3.0 * tripSeconds / (4.0 * std::max(1.0f, decayMs) / 1000.0));
    return (float) std::clamp(gain, 0.0, 0.93);
}
} // namespace

// The taps: the left channel reads mostly tank B, the right mostly tank A.
const PlateReverb::Tap PlateReverb::kTaps[14] = {
    { false, kDelayB1, +1 }, { false, kDelayB1, +1 }, { true, 7, -1 },         { false, kDelayB2, +1 },
    { false, kDelayA1, -1 }, { true, 6, -1 },         { false, kDelayA2, -1 }, { false, kDelayA1, +1 },
    { false, kDelayA1, +1 }, { true, 6, -1 },         { false, kDelayA2, +1 }, { false, kDelayB1, -1 },
    { true, 7, -1 },         { false, kDelayB2, -1 },
};

float PlateReverb::AllPass::process(float x) noexcept
{
    float d;
    if (excursion > 0.0f)
    {
        phase += increment;
        if (phase >= 1.0f)
            phase -= 1.0f;
        const float m = (std::sin((float) kTwoPi * phase) + 1.0f) * excursion;
        const int k = (int) m;
        const float frac = m - (float) k;
        int32_t i = pos + k;
        while (i >= length)
            i -= length;
        const int32_t j = i + 1 < length ? i + 1 : 0;
        d = (1.0f - frac) * buffer[(size_t) i] + frac * buffer[(size_t) j];
    }
    else
        d = buffer[(size_t) pos];
    const float w = x + coefficient * d;
    buffer[(size_t) pos] = w;
    if (++pos >= length)
        pos = 0;
    return d - coefficient * w;
}

float PlateReverb::Delay::process(float x) noexcept
{
    const float out = buffer[(size_t) pos];
    buffer[(size_t) pos] = x;
    if (++pos >= length)
        pos = 0;
    return out;
}

PlateReverb::PlateReverb() { prepare(48000.0); }

void PlateReverb::prepare(double newRate)
{
    rate = (float) newRate;
    const double perReference = newRate / kReferenceRate * kMaxScale;
    auto bufferSize
        = [&](int reference) { return (size_t) std::max(2, (int) std::ceil(perReference * reference) + 8); };
    for (int i = 0; i < 8; ++i)
    {
        allPasses[i].buffer.assign(bufferSize(kAllPassLengths[i]), 0.0f);
        allPasses[i].pos = 0;
        allPasses[i].coefficient = kAllPassCoefficients[i];
        allPasses[i].phase = 0.0f;
    }
    for (int i = 0; i < 4; ++i)
    {
        delays[i].buffer.assign(bufferSize(kDelayLengths[i]), 0.0f);
        delays[i].pos = 0;
    }
    inputState = 0.0f;
    tankOut[0] = tankOut[1] = 0.0f;
    for (auto& d : damping)
        d = Damper{};
    bandwidth = 0.895f;
    setLengths(kDefaultScale);
    decay = decayGainFor(scale, 200.0f * std::pow(40.0f, 0.4f));
}

void PlateReverb::setLengths(float sizeScale)
{
    scale = sizeScale;
    const double c = rate / kReferenceRate * sizeScale;
    auto fit
        = [](int32_t wanted, const std::vector<float>& buffer) { return std::min(wanted, (int32_t) buffer.size()); };
    const float excursion = rate * kModulationReference / (float) kReferenceRate;
    for (int i = 0; i < 8; ++i)
    {
        auto& ap = allPasses[i];
        const bool modulated = (i == 4 || i == 5);
        const int32_t least = modulated ? (int32_t) std::ceil(excursion) + 3 : 3;
        ap.length = fit(std::max((int32_t) (c * kAllPassLengths[i]), least), ap.buffer);
        ap.excursion = modulated ? excursion : 0.0f;
        ap.increment = modulated ? kLfoHz[i - 4] / std::max(1.0f, rate) : 0.0f;
        if (ap.pos >= ap.length)
            ap.pos = 0;
    }
    for (int i = 0; i < 4; ++i)
    {
        auto& d = delays[i];
        d.length = fit(std::max((int32_t) (c * kDelayLengths[i]), (int32_t) 2), d.buffer);
        if (d.pos >= d.length)
            d.pos = 0;
    }
    for (int i = 0; i < 14; ++i)
        tapOffsets[i] = std::max((int32_t) 1, (int32_t) (c * kTapReference[i]));
}

void PlateReverb::setParams(float size, float decayMs, float damp) noexcept
{
    const float wanted = quantisedScale(size);
    if (wanted != scale)
        setLengths(wanted);
    const float d = std::clamp(damp, 0.0f, 0.85f);
    bandwidth = std::clamp(1.0f - 0.35f * d, 0.0f, 1.0f);
    damping[0].coefficient = damping[1].coefficient = std::clamp(1.0f - d, 0.0f, 1.0f);
    decay = decayGainFor(scale, decayMs);
}

int32_t PlateReverb::settleFrames() const
{
    int32_t frames = 0;
    for (int i = 0; i < 4; ++i)
        frames += allPasses[i].length;
    int32_t longest = 0;
    for (const auto& d : delays)
        longest = std::max(longest, d.length);
    return frames + longest;
}

float PlateReverb::runTank(int tank, float x) noexcept
{
    float y = allPasses[4 + tank].process(x + decay * tankOut[1 - tank]);
    y = delays[kDelayA1 + tank].process(y);
    auto& damper = damping[tank];
    damper.state += (y - damper.state) * damper.coefficient;
    y = allPasses[6 + tank].process(damper.state * decay);
    return delays[kDelayA2 + tank].process(y);
}

float PlateReverb::readTap(const Tap& tap, int32_t offset) const noexcept
{
    const auto& buffer = tap.fromAllPass ? allPasses[tap.line].buffer : delays[tap.line].buffer;
    const int32_t pos = tap.fromAllPass ? allPasses[tap.line].pos : delays[tap.line].pos;
    const int32_t length = tap.fromAllPass ? allPasses[tap.line].length : delays[tap.line].length;
    int32_t i = pos - std::min(length - 1, offset);
    if (i < 0)
        i += length;
    return tap.sign * buffer[(size_t) i];
}

void PlateReverb::process(float inL, float inR, float& outL, float& outR) noexcept
{
    const float x = (inL + inR) * 0.5f * 0.18f;
    inputState += (x - inputState) * bandwidth;
    float y = inputState;
    for (int i = 0; i < 4; ++i)
        y = allPasses[i].process(y);

    const float a = runTank(0, y);
    const float b = runTank(1, y);
    tankOut[0] = a;
    tankOut[1] = b;

    float left = 0.0f, right = 0.0f;
    for (int i = 0; i < 7; ++i)
    {
        left += readTap(kTaps[i], tapOffsets[i]);
        right += readTap(kTaps[7 + i], tapOffsets[7 + i]);
    }
    outL = 0.6f * left;
    outR = 0.6f * right;
}
} // namespace corvel
