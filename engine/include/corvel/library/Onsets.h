#pragma once
// Where a sample's slices begin: points placed by hand, a musical grid, or the strongest onsets
// spread over the play range. Onsets come from the spectral flux of 1024-sample frames every 256
// samples against a local median.

#include "corvel/audio/SampleData.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace corvel::library
{
inline constexpr int kOnsetFrame = 1024;
inline constexpr int kOnsetHop = 256;
inline constexpr size_t kMostSlicePoints = 100;

struct OnsetMap
{
    std::vector<int32_t> onsets;  // sample frames, ascending; a multiple of the hop
    std::vector<float> strengths; // one per onset; the strongest is 1
    int32_t numFrames = 0;        // the sample's length when analysed
};

using OnsetMapPtr = std::shared_ptr<const OnsetMap>;

/** The forward complex FFT, radix 2, unscaled; the length must be a power of two. */
void fftInPlace(std::vector<float>& re, std::vector<float>& im);

OnsetMap analyseOnsets(const SampleData& sample);

/** The peak picking of analyseOnsets on one detection value per hop: local maxima above 1.1 times
    the median of the 0.35 s around them, at least 25 ms apart (the stronger of two closer ones). */
OnsetMap onsetsFromFlux(const std::vector<float>& flux, float sampleRate, int32_t numFrames);

/** Slice starts as ascending fractions for slice type 0 (manual), 1 (grid) or 2 (transients);
    `onsets` is read only for type 2 and may be null. */
std::vector<float> slicePoints(const SampleData& sample, int32_t sliceType, double bpm, int32_t gridDiv32,
                               float transientAmount, const std::vector<float>& manual, float start, float end,
                               const OnsetMap* onsets);

/** Points every `stepBars` bars at `bpm` from start to before end, at most 100. */
std::vector<float> gridSlices(const SampleData& sample, double bpm, double stepBars, float start, float end);

/** Up to `count` (at most 100) onsets in the range: the strongest first, then each next one
    weighing its strength against its distance from the points already picked. */
std::vector<float> transientSlices(const OnsetMap& onsets, int32_t count, float start, float end);

/** Inserts the position (clamped to 0..1) in order; -1 when the list is full or a neighbour lies
    closer than minGap. */
int32_t addManualSlice(std::vector<float>& points, float position, float minGap);
} // namespace corvel::library
