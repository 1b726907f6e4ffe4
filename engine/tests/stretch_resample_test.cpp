#include "corvel/audio/ResampleStretcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using corvel::ResampleStretcher;
using corvel::StretchParams;

StretchParams pitchParams(double stretch, double pitch)
{
    StretchParams p;
    p.engine = 1;
    p.stretch = stretch;
    p.pitch = pitch;
    return p;
}

std::vector<float> noise(size_t frames, unsigned seed)
{
    std::vector<float> v(frames);
    for (auto& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return v;
}

double cubicAt(const std::vector<float>& x, double pos)
{
    const auto f = static_cast<long>(std::floor(pos));
    auto at = [&](long i) { return static_cast<double>(x[static_cast<size_t>(std::max(0L, i))]); };
    const double t = pos - static_cast<double>(f);
    const double y0 = at(f - 1), y1 = at(f), y2 = at(f + 1), y3 = at(f + 2);
    return y1 + t * (0.5 * y2 - 0.5 * y0) + t * t * (y0 - 2.5 * y1 + 2 * y2 - 0.5 * y3)
           + t * t * t * (1.5 * y1 - 0.5 * y0 - 1.5 * y2 + 0.5 * y3);
}

// Feeds the whole input the way a voice does (push what is wanted, pull a block) and returns
// the left output.
std::vector<float> run(ResampleStretcher& r, const std::vector<float>& left, const std::vector<float>& right, int block)
{
    std::vector<float> out, l(static_cast<size_t>(block)), rr(static_cast<size_t>(block));
    size_t fed = 0;
    for (;;)
    {
        while (fed < left.size() && r.inputWanted() > 0)
        {
            const auto n = std::min<size_t>(static_cast<size_t>(r.inputWanted()), left.size() - fed);
            fed += static_cast<size_t>(r.push(left.data() + fed, right.data() + fed, static_cast<int>(n)));
        }
        const int got = r.pull(l.data(), rr.data(), block);
        if (got == 0)
            return out;
        out.insert(out.end(), l.begin(), l.begin() + got);
    }
}

TEST(ResampleStretcher, RatioOneReproducesBothChannels)
{
    const auto left = noise(20000, 1), right = noise(20000, 2);
    ResampleStretcher r(48000, pitchParams(1.0, 1.0));
    std::vector<float> outL, outR, l(256), rr(256);
    for (size_t fed = 0; fed < left.size();)
    {
        const auto n = static_cast<int>(std::min<size_t>(256, left.size() - fed));
        fed += static_cast<size_t>(r.push(left.data() + fed, right.data() + fed, n));
        const int got = r.pull(l.data(), rr.data(), 256);
        outL.insert(outL.end(), l.begin(), l.begin() + got);
        outR.insert(outR.end(), rr.begin(), rr.begin() + got);
    }
    ASSERT_EQ(outL.size(), left.size() - 3); // three frames stay behind as the cubic's look-ahead
    for (size_t i = 0; i < outL.size(); ++i)
    {
        ASSERT_EQ(outL[i], left[i]) << i;
        ASSERT_EQ(outR[i], right[i]) << i;
    }
}

TEST(ResampleStretcher, OutputIsUnchangedAcrossTheCounterWrap)
{
    // 1.3 M frames at a fractional ratio cross the 1,048,576-frame wrap; every output frame must
    // still be the cubic through the input at k × ratio.
    const double ratio = 0.7373;
    const auto input = noise(1300000, 7);
    ResampleStretcher r(48000, pitchParams(1.0 / ratio, 1.0));
    const auto out = run(r, input, input, 333);
    ASSERT_GT(static_cast<double>(out.size()) * ratio, 1100000.0);
    double worst = 0.0;
    size_t worstAt = 0;
    for (size_t k = 0; k < out.size(); ++k)
    {
        const double err = std::abs(out[k] - cubicAt(input, static_cast<double>(k) * ratio));
        if (err > worst)
        {
            worst = err;
            worstAt = k;
        }
    }
    EXPECT_LT(worst, 1e-4) << "at output frame " << worstAt;
}

TEST(ResampleStretcher, RatioIsHeldBetweenOneSixtyFourthAndSixtyFour)
{
    struct Case
    {
        double stretch, pitch, ratio;
    };
    const Case cases[] = { { 0.05, 4.0, 64.0 }, { 20.0, 0.25, 1.0 / 64.0 }, { 2.0, 3.0, 1.5 }, { 0.0, 2.0, 2.0 } };
    for (const auto& c : cases)
    {
        ResampleStretcher r(48000, pitchParams(1.0, 1.0));
        r.setParams(pitchParams(c.stretch, c.pitch));
        EXPECT_DOUBLE_EQ(r.ratio(), c.ratio) << c.stretch << " " << c.pitch;
    }
}

TEST(ResampleStretcher, PushAndPullLimits)
{
    ResampleStretcher r(48000, pitchParams(1.0, 1.0));
    std::vector<float> l(5000, 0.25f), rr(5000, 0.25f);
    EXPECT_EQ(r.push(l.data(), rr.data(), 5000), 4096);
    EXPECT_EQ(r.push(nullptr, rr.data(), 10), 0);
    EXPECT_EQ(r.push(l.data(), rr.data(), 0), 0);

    r.reset();
    EXPECT_EQ(r.push(l.data(), rr.data(), 3), 3);
    EXPECT_EQ(r.outputAvailable(), 0);
    EXPECT_EQ(r.pull(l.data(), rr.data(), 10), 0);
    EXPECT_EQ(r.push(l.data(), rr.data(), 1), 1);
    EXPECT_EQ(r.outputAvailable(), 1);
}

TEST(ResampleStretcher, FirstFramesAfterResetUseTheFirstSampleTwice)
{
    ResampleStretcher r(48000, pitchParams(2.0, 1.0)); // ratio 0.5
    const std::vector<float> in{ 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    r.push(in.data(), in.data(), 6);
    float l[2], rr[2];
    ASSERT_EQ(r.pull(l, rr, 2), 2);
    EXPECT_FLOAT_EQ(l[0], 1.0f);
    EXPECT_FLOAT_EQ(l[1], static_cast<float>(cubicAt({ 1, 0, 0, 0 }, 0.5)));
}

TEST(ResampleStretcher, HasNoLatencyAndPrimingPushesNothing)
{
    ResampleStretcher r(44100, pitchParams(0.5, 1.0));
    std::vector<float> l(4096, 1.0f), rr(4096, 1.0f);
    corvel::primeStretcher(r, l.data(), rr.data(), 4096);
    EXPECT_EQ(r.totalLatency(), 0);
    EXPECT_EQ(r.framesBuffered(), 0);
    EXPECT_EQ(r.settings(), (corvel::StretchSettings{ 44100, 1, -1, -1, -1 }));
    EXPECT_EQ(r.inputWanted(), 4096);
}
} // namespace
