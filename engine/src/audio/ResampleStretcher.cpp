#include "corvel/audio/ResampleStretcher.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
namespace
{
constexpr int32_t kMask = ResampleStretcher::kRingFrames - 1;
constexpr int32_t kMaxPush = 4096;
constexpr int64_t kGuardFrames = 3; // the cubic reads two frames ahead of the read position

float catmullRom(float y0, float y1, float y2, float y3, float t)
{
    return y1 + t * (0.5f * y2 - 0.5f * y0) + t * t * (y0 - 2.5f * y1 + 2.0f * y2 - 0.5f * y3)
           + t * t * t * (1.5f * y1 - 0.5f * y0 - 1.5f * y2 + 0.5f * y3);
}
} // namespace

ResampleStretcher::ResampleStretcher(int32_t sampleRate, const StretchParams& params)
    : stretchSettings(stretchSettingsFor(sampleRate, params)), rate(sampleRate)
{
    ring[0].assign(kRingFrames, 0.0f);
    ring[1].assign(kRingFrames, 0.0f);
    setParams(params);
}

void ResampleStretcher::reset()
{
    written = 0;
    readPos = 0.0;
}

void ResampleStretcher::setParams(const StretchParams& params)
{
    const double s = std::abs(params.stretch) < 1e-9 ? 1.0 : params.stretch;
    step = std::clamp(params.pitch / s, 1.0 / 64.0, 64.0);
}

int64_t ResampleStretcher::buffered() const
{
    return written - std::max<int64_t>(0, static_cast<int64_t>(std::floor(readPos)));
}

int32_t ResampleStretcher::inputWanted() const
{
    const int64_t need = static_cast<int64_t>(std::ceil(step * 4096.0)) + kGuardFrames;
    const int64_t have = std::max<int64_t>(0, buffered());
    return have < need ? static_cast<int32_t>(std::min<int64_t>(need - have, 4096)) : 0;
}

int32_t ResampleStretcher::outputAvailable() const
{
    const int64_t usable = buffered() - kGuardFrames;
    return usable > 0 ? static_cast<int32_t>(static_cast<double>(usable) / step) : 0;
}

int32_t ResampleStretcher::inputToOutput(int32_t frames) const
{
    return frames < 1 ? 0 : static_cast<int32_t>(frames / step);
}

int32_t ResampleStretcher::outputToInput(int32_t frames) const
{
    return frames < 1 ? 0 : static_cast<int32_t>(frames * step);
}

int32_t ResampleStretcher::framesBuffered() const
{
    return static_cast<int32_t>(std::clamp<int64_t>(buffered(), 0, kRingFrames));
}

int32_t ResampleStretcher::push(const float* left, const float* right, int32_t frames)
{
    if (left == nullptr || right == nullptr || frames < 1)
        return 0;
    const int32_t m = std::min(frames, kMaxPush);
    for (int32_t i = 0; i < m; ++i)
    {
        const auto index = static_cast<size_t>((written + i) & kMask);
        ring[0][index] = left[i];
        ring[1][index] = right[i];
    }
    written += m;
    // Both counters drop together; waiting until the read position stays at 1 or more keeps the
    // cubic's frame behind it a real ring index rather than the start-of-stream clamp.
    if (written > kWrapFrames - 1 && readPos >= static_cast<double>(kWrapFrames + 1))
    {
        written -= kWrapFrames;
        readPos -= static_cast<double>(kWrapFrames);
    }
    return m;
}

int32_t ResampleStretcher::pull(float* left, float* right, int32_t frames)
{
    if (left == nullptr || right == nullptr || frames < 1)
        return 0;
    const int32_t n = std::min(frames, outputAvailable());
    for (int32_t i = 0; i < n; ++i)
    {
        const auto f = static_cast<int64_t>(std::floor(readPos));
        size_t idx[4];
        for (int k = 0; k < 4; ++k)
        {
            const int64_t at = f - 1 + k;
            idx[k] = at < 0 ? 0 : static_cast<size_t>(at & kMask);
        }
        const auto t = static_cast<float>(readPos - static_cast<double>(f));
        left[i] = catmullRom(ring[0][idx[0]], ring[0][idx[1]], ring[0][idx[2]], ring[0][idx[3]], t);
        right[i] = catmullRom(ring[1][idx[0]], ring[1][idx[1]], ring[1][idx[2]], ring[1][idx[3]], t);
        readPos += step;
    }
    return std::max(0, n);
}
} // namespace corvel
