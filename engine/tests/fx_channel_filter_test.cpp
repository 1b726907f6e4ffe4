#include "ToneProbe.h"
#include "corvel/audio/ChannelFilter.h"

#include <gtest/gtest.h>

#include <complex>

using corvel::ChannelFilter;
using namespace corvel::test;

namespace
{
using Complex = std::complex<double>;

// Renders a sine through a freshly designed filter, redesigning every 256 frames like the render
// block does, and gives the gain at the sine's frequency after the filter has settled.
double measuredGain(const ChannelFilter::Settings& settings, double freq, double rate)
{
    ChannelFilter filter;
    const int frames = (int) rate; // one second
    auto left = sine(freq, rate, frames);
    auto right = left;
    for (int i = 0; i < frames; ++i)
    {
        if (i % 256 == 0)
            filter.design(settings, (float) rate);
        filter.process(left[(size_t) i], right[(size_t) i]);
    }
    return amplitudeAt(left, freq, rate, (size_t) frames / 4);
}

// The textbook responses the cuts are made of: a second-order analog section at the prewarped
// corner (what a trapezoidal state-variable filter realises exactly) and a digital one-pole.
double analogSecondOrder(bool highPass, double corner, double q, double freq, double rate)
{
    const Complex s(0.0, std::tan(M_PI * freq / rate));
    const double w = std::tan(M_PI * corner / rate);
    const Complex num = highPass ? s * s : Complex(w * w);
    return std::abs(num / (s * s + s * w / q + w * w));
}

double onePole(bool highPass, double corner, double freq, double rate)
{
    const double p = std::exp(-2.0 * M_PI * corner / rate);
    const Complex z1 = std::polar(1.0, -2.0 * M_PI * freq / rate);
    return highPass ? std::abs(p * (1.0 - z1) / (1.0 - p * z1)) : std::abs((1.0 - p) / (1.0 - p * z1));
}
} // namespace

TEST(ChannelFilter, DefaultsPassOneKilohertzAtItsLevel)
{
    EXPECT_NEAR(toDb(measuredGain({}, 1000.0, 48000.0)), 0.0, 0.1);
}

TEST(ChannelFilter, CutsMatchTheirResonanceAndCorner)
{
    struct Case
    {
        const char* what;
        ChannelFilter::Settings settings;
        double rate, probe;
        bool highPass;
        double svfCorner, q, onePoleCorner;
    };
    ChannelFilter::Settings hpRes1, hpRes0, lpAt32k, hpHalf;
    hpRes1.hpFreq = 1000.0f;
    hpRes1.hpRes = 1.0f;
    hpRes0.hpFreq = 1000.0f;
    lpAt32k.lpFreq = 20000.0f;
    hpHalf.hpFreq = 500.0f;
    hpHalf.hpRes = 0.5f;
    const Case cases[] = {
        { "hpRes 1 is Q 18", hpRes1, 48000.0, 1000.0, true, 1000.0, 18.0, 1000.0 },
        { "hpRes 0 is Q 0.5", hpRes0, 48000.0, 1000.0, true, 1000.0, 0.5, 1000.0 },
        { "hpRes 0.5 is Q 3, below the corner", hpHalf, 48000.0, 250.0, true, 500.0, 3.0, 500.0 },
        // 0.49 x 32000: the state-variable corner is held below Nyquist, the one-pole is not.
        { "lp corner held at 15680 Hz", lpAt32k, 32000.0, 15680.0, false, 15680.0, 0.5, 20000.0 },
    };
    for (const auto& c : cases)
    {
        const double expected = analogSecondOrder(c.highPass, c.svfCorner, c.q, c.probe, c.rate)
                                * onePole(c.highPass, c.onePoleCorner, c.probe, c.rate);
        EXPECT_NEAR(toDb(measuredGain(c.settings, c.probe, c.rate)), toDb(expected), 0.05) << c.what;
    }
}

TEST(ChannelFilter, OutOfRangeFrequenciesAreHeld)
{
    ChannelFilter::Settings tooHigh, highest;
    tooHigh.hpFreq = 30000.0f;
    highest.hpFreq = 20000.0f;
    EXPECT_DOUBLE_EQ(measuredGain(tooHigh, 10000.0, 48000.0), measuredGain(highest, 10000.0, 48000.0));
}

TEST(ChannelFilter, MidBandAndShelvesLiftAndCutWhereTheyShould)
{
    struct Case
    {
        const char* what;
        float midDb, lowDb, highDb;
        double probe, expectedDb, toleranceDb;
    };
    const Case cases[] = {
        { "mid +6 at its centre", 6.0f, 0.0f, 0.0f, 1000.0, 6.0, 0.2 },
        { "mid +6 leaves 100 Hz", 6.0f, 0.0f, 0.0f, 100.0, 0.0, 0.5 },
        { "mid -6 at its centre", -6.0f, 0.0f, 0.0f, 1000.0, -6.0, 0.2 },
        { "low shelf -6 well below 220 Hz", 0.0f, -6.0f, 0.0f, 30.0, -6.0, 0.5 },
        { "low shelf -6 leaves the highs, high shelf passes", 0.0f, -6.0f, 0.0f, 8000.0, 0.0, 0.2 },
        { "high shelf +6 well above 3200 Hz", 0.0f, 0.0f, 6.0f, 15000.0, 6.0, 0.6 },
    };
    for (const auto& c : cases)
    {
        ChannelFilter::Settings s;
        s.midGainDb = c.midDb;
        s.lowGainDb = c.lowDb;
        s.highGainDb = c.highDb;
        const double flat = measuredGain({}, c.probe, 48000.0);
        EXPECT_NEAR(toDb(measuredGain(s, c.probe, 48000.0) / flat), c.expectedDb, c.toleranceDb) << c.what;
    }

    ChannelFilter filter;
    ChannelFilter::Settings lowOnly;
    lowOnly.lowGainDb = -6.0f;
    filter.design(lowOnly, 48000.0f);
    EXPECT_TRUE(filter.shelvesOn());
    filter.design({}, 48000.0f);
    EXPECT_FALSE(filter.shelvesOn());
}

TEST(ChannelFilter, TailFallsToExactSilenceWithoutFlushToZero)
{
    // A decaying one-pole can stall on a denormal for ever when the thread does not flush them;
    // the filter must get back to true zero by itself.
    ChannelFilter filter;
    ChannelFilter::Settings resonant;
    resonant.hpFreq = 40.0f;
    resonant.hpRes = 0.8f;
    resonant.lpFreq = 300.0f;
    resonant.lpRes = 0.9f;
    resonant.midGainDb = 9.0f;
    resonant.lowGainDb = 6.0f;
    resonant.highGainDb = -6.0f;
    const auto burst = sine(110.0, 48000.0, 4800);
    float l = 0, r = 0;
    bool silentAtEnd = true;
    for (int i = 0; i < 48000 * 10; ++i)
    {
        if (i % 256 == 0)
            filter.design(resonant, 48000.0f);
        l = r = i < 4800 ? burst[(size_t) i] : 0.0f;
        filter.process(l, r);
        if (i >= 48000 * 9)
            silentAtEnd = silentAtEnd && l == 0.0f && r == 0.0f;
    }
    EXPECT_TRUE(silentAtEnd);
}
