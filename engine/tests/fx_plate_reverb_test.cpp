#include "ToneProbe.h"
#include "corvel/audio/PlateReverb.h"

#include <gtest/gtest.h>

#include <cmath>

using corvel::PlateReverb;

namespace
{
const float kDefaultDecayMs = 200.0f * std::pow(40.0f, 0.4f);

// Mean energy of the impulse response in a window of the given seconds.
double windowEnergy(const std::vector<float>& l, const std::vector<float>& r, double rate, double from, double to)
{
    double sum = 0;
    const auto a = (size_t) (from * rate), b = (size_t) (to * rate);
    for (size_t i = a; i < b; ++i)
        sum += (double) l[i] * l[i] + (double) r[i] * r[i];
    return sum / (double) (b - a);
}
} // namespace

TEST(PlateReverb, LinesScaleWithRateAndQuantisedSize)
{
    struct Case
    {
        double rate;
        float size;
        float scale;
        int tankA1;
    };
    const Case cases[] = {
        { 29761.0, 1.0f, 1.3f, 5788 },    { 48000.0, 0.5f, 0.875f, 6284 },
        { 48000.0, 0.49f, 0.875f, 6284 },                                // same step of 32: nothing moves
        { 48000.0, 0.0f, 0.45f, 3231 },   { 48000.0, 7.0f, 1.3f, 9336 }, // held at size 1
    };
    for (const auto& c : cases)
    {
        PlateReverb reverb;
        reverb.prepare(c.rate);
        reverb.setParams(c.size, kDefaultDecayMs, 0.3f);
        EXPECT_FLOAT_EQ(reverb.sizeScale(), c.scale) << c.rate << " Hz, size " << c.size;
        EXPECT_EQ(reverb.tankDelayLength(PlateReverb::kDelayA1), c.tankA1) << c.rate << " Hz, size " << c.size;
    }
}

TEST(PlateReverb, DecayAndDampingSettings)
{
    PlateReverb reverb;
    reverb.prepare(48000.0);
    EXPECT_NEAR(reverb.decayGain(), 0.2856f, 1e-3f); // the default 0.4 decay (875 ms)

    struct Case
    {
        float decayMs, gain;
    };
    const Case cases[] = { { 8000.0f, 0.872f }, { 1.0e6f, 0.93f }, { 0.0f, 0.0f }, { -50.0f, 0.0f } };
    for (const auto& c : cases)
    {
        reverb.setParams(0.5f, c.decayMs, 0.3f);
        EXPECT_NEAR(reverb.decayGain(), c.gain, 1e-3f) << c.decayMs << " ms";
    }

    reverb.setParams(0.5f, 8000.0f, 1.0f); // held at 0.85
    EXPECT_FLOAT_EQ(reverb.inputBandwidth(), 0.7025f);
    EXPECT_FLOAT_EQ(reverb.dampingCoefficient(), 0.15f);
}

TEST(PlateReverb, ImpulseDecaysSixtyDecibelsOverTheDecayTime)
{
    const double rate = 48000.0;
    const float decayMs = 2000.0f;
    PlateReverb reverb;
    reverb.prepare(rate);
    reverb.setParams(0.5f, decayMs, 0.0f);
    std::vector<float> l((size_t) (3 * rate)), r(l.size());
    for (size_t i = 0; i < l.size(); ++i)
        reverb.process(i == 0 ? 1.0f : 0.0f, i == 0 ? 1.0f : 0.0f, l[i], r[i]);

    // Over one second the level falls by 60 dB x 1 s / 2 s.
    const double early = windowEnergy(l, r, rate, 0.3, 0.5);
    const double late = windowEnergy(l, r, rate, 1.3, 1.5);
    EXPECT_NEAR(10.0 * std::log10(early / late), 30.0, 3.0);

    // The plate is stereo: the two sides are far from identical.
    double diff = 0, both = 0;
    for (size_t i = 0; i < l.size(); ++i)
    {
        diff += std::abs(l[i] - r[i]);
        both += std::abs(l[i]) + std::abs(r[i]);
    }
    EXPECT_GT(diff, 0.3 * both);
}

TEST(PlateReverb, SilenceInGivesSilenceOutOnceTheTanksEmpty)
{
    PlateReverb reverb;
    reverb.prepare(44100.0);
    reverb.setParams(1.0f, 200.0f, 0.9f);
    float l = 0, r = 0, loudest = 0;
    for (int i = 0; i < 44100 * 4; ++i)
    {
        reverb.process(i < 100 ? 1.0f : 0.0f, i < 100 ? -0.5f : 0.0f, l, r);
        if (i > 44100 * 3)
            loudest = std::max({ loudest, std::abs(l), std::abs(r) });
    }
    EXPECT_LT(loudest, 1e-6f);
}
