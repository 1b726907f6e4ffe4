#include "corvel/library/Onsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

using namespace corvel;
using namespace corvel::library;

namespace
{
SampleData sampleOf(std::vector<float> mono, float rate = 48000.0f)
{
    std::vector<float> right = mono;
    return SampleData("test", "/test.wav", std::move(mono), std::move(right), rate);
}

/** Silence with short decaying noise bursts at the given frames and levels. */
SampleData clicks(int frames, const std::vector<std::pair<int, float>>& hits)
{
    std::vector<float> mono(size_t(frames), 0.0f);
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    for (const auto& [at, level] : hits)
        for (int i = 0; i < 400 && at + i < frames; ++i)
            mono[size_t(at + i)] += level * noise(rng) * std::exp(-float(i) / 80.0f);
    return sampleOf(std::move(mono));
}

std::vector<float> points(std::initializer_list<float> values) { return values; }
} // namespace

TEST(Fft, AgreesWithANaiveDft)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (const size_t n : { size_t(2), size_t(8), size_t(1024) })
    {
        std::vector<float> re(n), im(n);
        for (size_t i = 0; i < n; ++i)
        {
            re[i] = value(rng);
            im[i] = value(rng);
        }
        const std::vector<float> inRe = re, inIm = im;
        fftInPlace(re, im);
        double worst = 0.0;
        for (size_t k = 0; k < n; ++k)
        {
            std::complex<double> sum;
            for (size_t m = 0; m < n; ++m)
                sum += std::complex<double>(inRe[m], inIm[m])
                       * std::polar(1.0, -2.0 * M_PI * double(k) * double(m) / double(n));
            worst = std::max(worst, std::abs(sum - std::complex<double>(re[k], im[k])));
        }
        EXPECT_LT(worst, 1e-3 * std::sqrt(double(n))) << n;
    }
}

TEST(Onsets, PeakPickingOnTheDetectionValues)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> peaks; // frame, height over a flat floor of 1
        std::vector<int32_t> onsets;              // frames
        std::vector<float> strengths;
    };
    // At 48 kHz the median window is 65 frames each side and the gap 4 frames.
    const Case cases[] = {
        { "one peak", { { 100, 9.0f } }, { 100 }, { 1.0f } },
        { "four hops apart: the stronger stays at its own place", { { 100, 5.0f }, { 104, 9.0f } }, { 104 }, { 1.0f } },
        { "four hops apart, the first stronger", { { 100, 9.0f }, { 104, 5.0f } }, { 100 }, { 1.0f } },
        { "five hops apart: both",
          { { 100, 9.0f }, { 105, 5.0f } },
          { 100, 105 },
          { 1.0f, (6.0f - 1.1f) / (10.0f - 1.1f) } },
        { "a plateau counts once, at its start", { { 100, 5.0f }, { 101, 5.0f } }, { 100 }, { 1.0f } },
        { "edges are never peaks", { { 0, 9.0f }, { 199, 9.0f } }, {}, {} },
    };
    for (const Case& c : cases)
    {
        std::vector<float> flux(200, 1.0f);
        for (const auto& [frame, height] : c.peaks)
            flux[size_t(frame)] += height;
        const OnsetMap map = onsetsFromFlux(flux, 48000.0f, 200 * kOnsetHop);
        std::vector<int32_t> frames;
        for (const int32_t at : map.onsets)
            frames.push_back(at / kOnsetHop);
        EXPECT_EQ(frames, c.onsets) << c.name;
        ASSERT_EQ(map.strengths.size(), c.strengths.size()) << c.name;
        for (size_t i = 0; i < c.strengths.size(); ++i)
            EXPECT_NEAR(map.strengths[i], c.strengths[i], 1e-5f) << c.name;
    }
    EXPECT_TRUE(onsetsFromFlux(std::vector<float>(50, 0.0f), 48000.0f, 50 * kOnsetHop).onsets.empty()) << "silence";
}

TEST(Onsets, ClicksFoundAtHopPositionsStrongestAtOne)
{
    const std::vector<std::pair<int, float>> hits
        = { { 12000, 0.5f }, { 36000, 1.0f }, { 60000, 0.25f }, { 84000, 0.6f } };
    const SampleData sample = clicks(96000, hits);
    const OnsetMap map = analyseOnsets(sample);
    EXPECT_EQ(map.numFrames, 96000);
    ASSERT_EQ(map.onsets.size(), hits.size());
    for (size_t i = 0; i < hits.size(); ++i)
    {
        EXPECT_EQ(map.onsets[i] % kOnsetHop, 0);
        // The frame that first takes the burst in lies at most one frame before it.
        EXPECT_GT(map.onsets[i], hits[i].first - kOnsetFrame) << i;
        EXPECT_LE(map.onsets[i], hits[i].first) << i;
        EXPECT_GT(map.strengths[i], 0.0f);
    }
    EXPECT_FLOAT_EQ(*std::max_element(map.strengths.begin(), map.strengths.end()), 1.0f);

    EXPECT_TRUE(analyseOnsets(sampleOf(std::vector<float>(1023, 0.5f))).onsets.empty());
    EXPECT_EQ(analyseOnsets(sampleOf(std::vector<float>(1023, 0.5f))).numFrames, 1023);
    EXPECT_TRUE(analyseOnsets(clicks(1024, { { 10, 1.0f } })).onsets.empty()) << "one frame has no neighbours";
    EXPECT_TRUE(analyseOnsets(sampleOf(std::vector<float>(48000, 0.0f))).onsets.empty());
}

TEST(Slices, Grid)
{
    const SampleData second = sampleOf(std::vector<float>(48000, 0.0f)); // 1 s at 48 kHz
    struct Case
    {
        const char* name;
        double bpm;
        int32_t div32;
        float start, end;
        std::vector<float> expected;
    };
    const Case cases[] = {
        { "a beat at 120 is 24000 frames", 120.0, 8, 0.0f, 1.0f, points({ 0.0f, 0.5f }) },
        { "an eighth bar", 120.0, 4, 0.0f, 1.0f, points({ 0.0f, 0.25f, 0.5f, 0.75f }) },
        { "div 0 is a 32nd bar", 240.0, 0, 0.0f, 0.1f, points({ 0.0f, 0.03125f, 0.0625f, 0.09375f }) },
        { "range from the middle", 120.0, 4, 0.5f, 2.0f, points({ 0.5f, 0.75f }) },
        { "end before start", 120.0, 4, 0.6f, 0.2f, {} },
        { "tempo below 20 works as 20", 1.0, 32, 0.0f, 1.0f, points({ 0.0f }) },
    };
    for (const Case& c : cases)
        EXPECT_EQ(slicePoints(second, 1, c.bpm, c.div32, 0.0f, {}, c.start, c.end, nullptr), c.expected) << c.name;

    EXPECT_EQ(gridSlices(second, 30000.0, 1.0 / 32.0, 0.0f, 1.0f).size(), 100u) << "at most 100";
    EXPECT_TRUE(gridSlices(second, 0.0, 0.25, 0.0f, 1.0f).empty());
    EXPECT_TRUE(gridSlices(second, 1e9, 1.0 / 32.0, 0.0f, 1.0f).empty()) << "a step under one frame";
    EXPECT_TRUE(gridSlices(sampleOf({}), 120.0, 0.25, 0.0f, 1.0f).empty());
}

TEST(Slices, TransientsManualAndTypes)
{
    OnsetMap map;
    map.numFrames = 1000;
    map.onsets = { 100, 120, 500, 900 };
    map.strengths = { 1.0f, 0.9f, 0.3f, 0.5f };
    const SampleData sample = sampleOf(std::vector<float>(1000, 0.0f));
    struct Case
    {
        const char* name;
        float amount, start, end;
        std::vector<float> expected;
    };
    const Case cases[] = {
        { "amount 0: the strongest only", 0.0f, 0.0f, 1.0f, points({ 0.1f }) },
        { "spread beats strength next to a pick", 0.02f, 0.0f, 1.0f, points({ 0.1f, 0.5f, 0.9f }) },
        { "amount 1: every onset", 1.0f, 0.0f, 1.0f, points({ 0.1f, 0.12f, 0.5f, 0.9f }) },
        { "range excludes its end", 1.0f, 0.12f, 0.9f, points({ 0.12f, 0.5f }) },
        { "empty range", 1.0f, 0.5f, 0.5f, {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(slicePoints(sample, 2, 120.0, 8, c.amount, {}, c.start, c.end, &map), c.expected) << c.name;
    EXPECT_TRUE(slicePoints(sample, 2, 120.0, 8, 1.0f, {}, 0.0f, 1.0f, nullptr).empty()) << "no map";
    EXPECT_TRUE(slicePoints(sample, 3, 120.0, 8, 1.0f, { 0.5f }, 0.0f, 1.0f, &map).empty()) << "unknown type";
    EXPECT_TRUE(transientSlices(map, 0, 0.0f, 1.0f).empty());

    EXPECT_EQ(slicePoints(sample, 0, 0.0, 0, 0.0f, { 0.2f, 0.1f, 0.6f, 0.05f }, 0.1f, 0.6f, nullptr),
              points({ 0.2f, 0.1f }))
        << "manual: start kept, end left out, stored order";
    std::vector<float> many(150, 0.3f);
    EXPECT_EQ(slicePoints(sample, 0, 0.0, 0, 0.0f, many, 0.0f, 1.0f, nullptr).size(), 100u);

    std::vector<float> manual;
    struct Add
    {
        float position;
        int32_t index;
    };
    const Add adds[] = { { 0.5f, 0 },  { 0.2f, 0 }, { 0.5f, -1 }, { 0.5005f, -1 }, { 0.4995f, -1 },
                         { 0.51f, 2 }, { 1.3f, 3 }, { -1.0f, 0 }, { 0.0f, -1 } };
    for (const Add& a : adds)
        EXPECT_EQ(addManualSlice(manual, a.position, 0.001f), a.index) << a.position;
    EXPECT_EQ(manual, points({ 0.0f, 0.2f, 0.5f, 0.51f, 1.0f }));
    std::vector<float> full(100, 0.0f);
    EXPECT_EQ(addManualSlice(full, 0.5f, 0.0f), -1);
}
