#include "corvel/library/Onsets.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>

namespace corvel::library
{
namespace
{
constexpr int kBins = kOnsetFrame / 2; // bins 1..511 are used
constexpr double kMedianHalfSeconds = 0.35;
constexpr double kMinGapSeconds = 0.025;
constexpr float kMedianFactor = 1.1f;
constexpr float kCompressionGain = 20.0f;
constexpr double kLowestGridBpm = 20.0;
constexpr double kPi = 3.14159265358979323846;

std::vector<float> spectralFlux(const SampleData& sample, int frames)
{
    std::vector<float> window(kOnsetFrame);
    for (int i = 0; i < kOnsetFrame; ++i)
        window[size_t(i)] = float(0.5 - 0.5 * std::cos(2.0 * kPi * i / (kOnsetFrame - 1)));
    std::vector<float> re(kOnsetFrame), im(kOnsetFrame), previous(kBins, 0.0f), flux(size_t(frames), 0.0f);
    for (int k = 0; k < frames; ++k)
    {
        const size_t offset = size_t(k) * kOnsetHop;
        for (size_t n = 0; n < size_t(kOnsetFrame); ++n)
        {
            re[n] = 0.5f * (sample.left[offset + n] + sample.right[offset + n]) * window[n];
            im[n] = 0.0f;
        }
        fftInPlace(re, im);
        float sum = 0.0f;
        for (size_t b = 1; b < size_t(kBins); ++b)
        {
            const float v = std::log1p(kCompressionGain * std::sqrt(re[b] * re[b] + im[b] * im[b]));
            sum += std::max(0.0f, v - previous[b]);
            previous[b] = v;
        }
        flux[size_t(k)] = sum;
    }
    return flux;
}

float localMedian(const std::vector<float>& flux, int k, int halfWidth, std::vector<float>& scratch)
{
    const int last = int(flux.size()) - 1;
    const auto from = flux.begin() + std::max(0, k - halfWidth);
    const auto to = flux.begin() + std::min(last, k + halfWidth) + 1;
    scratch.assign(from, to);
    const auto middle = scratch.begin() + long(scratch.size() / 2);
    std::nth_element(scratch.begin(), middle, scratch.end());
    return *middle;
}

/** lo = start clamped to 0..1 and hi = end clamped to lo..1. */
std::pair<float, float> rangeOf(float start, float end)
{
    const float lo = std::clamp(start, 0.0f, 1.0f);
    return { lo, std::clamp(end, lo, 1.0f) };
}
} // namespace

void fftInPlace(std::vector<float>& re, std::vector<float>& im)
{
    const size_t n = re.size();
    if (n < 2 || im.size() != n || (n & (n - 1)) != 0)
        return;
    for (size_t i = 1, j = 0; i < n; ++i)
    {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
        {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
    }
    for (size_t length = 2; length <= n; length <<= 1)
    {
        const double angle = -2.0 * kPi / double(length);
        const std::complex<float> step(float(std::cos(angle)), float(std::sin(angle)));
        for (size_t i = 0; i < n; i += length)
        {
            std::complex<float> w(1.0f, 0.0f);
            for (size_t j = 0; j < length / 2; ++j)
            {
                const size_t a = i + j, b = i + j + length / 2;
                const std::complex<float> u(re[a], im[a]);
                const std::complex<float> v = std::complex<float>(re[b], im[b]) * w;
                re[a] = u.real() + v.real();
                im[a] = u.imag() + v.imag();
                re[b] = u.real() - v.real();
                im[b] = u.imag() - v.imag();
                w *= step;
            }
        }
    }
}

OnsetMap onsetsFromFlux(const std::vector<float>& flux, float sampleRate, int32_t numFrames)
{
    OnsetMap map;
    map.numFrames = numFrames;
    const int frames = int(flux.size());
    const int halfWidth = std::max(1, int(double(sampleRate) * kMedianHalfSeconds / kOnsetHop));
    const int gap = std::max(1, int(double(sampleRate) * kMinGapSeconds / kOnsetHop));
    std::vector<float> scratch;
    int lastKept = -(gap + 1);
    for (int k = 1; k + 1 < frames; ++k)
    {
        const float f = flux[size_t(k)];
        if (! (f > flux[size_t(k - 1)] && f >= flux[size_t(k + 1)]))
            continue;
        const float strength = f - kMedianFactor * localMedian(flux, k, halfWidth, scratch);
        if (! (strength > 0.0f))
            continue;
        if (k - lastKept > gap)
        {
            map.onsets.push_back(k * kOnsetHop);
            map.strengths.push_back(strength);
            lastKept = k;
        }
        else if (strength > map.strengths.back())
        {
            map.onsets.back() = k * kOnsetHop;
            map.strengths.back() = strength;
            lastKept = k;
        }
    }
    if (! map.strengths.empty())
        if (const float strongest = *std::max_element(map.strengths.begin(), map.strengths.end()); strongest > 0.0f)
            for (float& s : map.strengths)
                s /= strongest;
    return map;
}

OnsetMap analyseOnsets(const SampleData& sample)
{
    // A SampleData always has both channels at numFrames; the shorter of the three is read anyway.
    const size_t available = std::min(sample.left.size(), sample.right.size());
    const int length = int(std::min<size_t>(size_t(std::max(sample.numFrames, 0)), available));
    if (length < kOnsetFrame)
    {
        OnsetMap map;
        map.numFrames = sample.numFrames;
        return map;
    }
    const int frames = (length - kOnsetFrame) / kOnsetHop + 1;
    return onsetsFromFlux(spectralFlux(sample, frames), sample.sampleRate, sample.numFrames);
}

std::vector<float> gridSlices(const SampleData& sample, double bpm, double stepBars, float start, float end)
{
    std::vector<float> points;
    if (sample.numFrames <= 0 || ! (bpm > 0.0) || ! (stepBars > 0.0))
        return points;
    const auto [lo, hi] = rangeOf(start, end);
    const double step = stepBars * double(sample.sampleRate) * 4.0 * 60.0 / bpm;
    if (! (step >= 1.0))
        return points;
    const double frames = double(sample.numFrames);
    const double first = frames * double(lo);
    const double limit = frames * double(hi) - 1.0;
    for (size_t i = 0; i < kMostSlicePoints; ++i)
    {
        const double p = first + double(i) * step;
        if (p >= limit)
            break;
        points.push_back(float(p / frames));
    }
    return points;
}

std::vector<float> transientSlices(const OnsetMap& onsets, int32_t count, float start, float end)
{
    if (onsets.numFrames < 1 || count < 1)
        return {};
    const auto [lo, hi] = rangeOf(start, end);
    std::vector<float> positions, strengths;
    for (size_t i = 0; i < onsets.onsets.size() && i < onsets.strengths.size(); ++i)
        if (const float pos = float(onsets.onsets[i]) / float(onsets.numFrames); lo <= pos && pos < hi)
        {
            positions.push_back(pos);
            strengths.push_back(onsets.strengths[i]);
        }
    if (positions.empty())
        return {};
    const size_t target = std::min({ size_t(count), positions.size(), kMostSlicePoints });
    std::vector<bool> picked(positions.size(), false);
    std::vector<float> points;
    const size_t strongest = size_t(std::max_element(strengths.begin(), strengths.end()) - strengths.begin());
    picked[strongest] = true;
    points.push_back(positions[strongest]);
    const float span = hi - lo < 0.000001f ? 0.000001f : hi - lo;
    while (points.size() < target)
    {
        std::optional<size_t> best;
        float bestScore = 0.0f;
        for (size_t i = 0; i < positions.size(); ++i)
        {
            if (picked[i])
                continue;
            float d = span;
            for (const float p : points)
                d = std::min(d, std::fabs(positions[i] - p));
            const float score = std::sqrt(d / span) * strengths[i];
            if (! best || score > bestScore)
            {
                best = i;
                bestScore = score;
            }
        }
        if (! best)
            break;
        picked[*best] = true;
        points.push_back(positions[*best]);
    }
    std::sort(points.begin(), points.end());
    return points;
}

std::vector<float> slicePoints(const SampleData& sample, int32_t sliceType, double bpm, int32_t gridDiv32,
                               float transientAmount, const std::vector<float>& manual, float start, float end,
                               const OnsetMap* onsets)
{
    switch (sliceType)
    {
    case 0:
    {
        std::vector<float> points;
        for (const float v : manual)
            if (start <= v && v < end && points.size() < kMostSlicePoints)
                points.push_back(v);
        return points;
    }
    case 1:
        return gridSlices(sample, std::max(bpm, kLowestGridBpm), std::max(1, gridDiv32) / 32.0, start, end);
    case 2:
    {
        if (onsets == nullptr)
            return {};
        const float amount = std::clamp(transientAmount, 0.0f, 1.0f);
        return transientSlices(*onsets, int32_t(1 + std::lround(99.0f * amount)), start, end);
    }
    default:
        return {};
    }
}

int32_t addManualSlice(std::vector<float>& points, float position, float minGap)
{
    if (points.size() >= kMostSlicePoints)
        return -1;
    position = std::clamp(position, 0.0f, 1.0f);
    const auto at = std::lower_bound(points.begin(), points.end(), position);
    if (at != points.end() && *at - position < minGap)
        return -1;
    if (at != points.begin() && position - *(at - 1) < minGap)
        return -1;
    const auto index = int32_t(at - points.begin());
    points.insert(at, position);
    return index;
}
} // namespace corvel::library
