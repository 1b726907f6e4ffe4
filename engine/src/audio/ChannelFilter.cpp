#include "corvel/audio/ChannelFilter.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

// States this small are inaudible (below -300 dBFS) but would decay into denormals, which cost
// dozens of cycles per operation on threads that do not flush them.
constexpr float kTinyState = 1.0e-15f;

void designCut(ChannelFilter::CutSection& s, float freq, float res, double fs, double lim)
{
    const double f = std::clamp((double) freq, 20.0, 20000.0);
    const double r = std::clamp((double) res, 0.0, 1.0);
    const double fc = std::clamp(f, 10.0, lim);
    const double g = std::tan(kPi * fc / fs);
    const double q = 0.5 * std::pow(36.0, r);
    const double k = 1.0 / std::max(0.01, q);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    s.a1 = (float) a1;
    s.a2 = (float) a2;
    s.a3 = (float) (g * a2);
    s.k = (float) k;
    s.pole = (float) std::exp(-2.0 * kPi * std::max(1.0, f) / fs);
}

ChannelFilter::Biquad passBiquad() { return {}; }

ChannelFilter::Biquad designPeak(float freq, float gainDb, double fs, double lim)
{
    if (gainDb == 0.0f)
        return passBiquad();
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = 2.0 * kPi * std::clamp((double) freq, 10.0, lim) / fs;
    const double alpha = std::sin(w) / 1.4;
    const double d = 1.0 + alpha / a;
    ChannelFilter::Biquad b;
    b.b0 = (float) ((1.0 + alpha * a) / d);
    b.b1 = (float) (-2.0 * std::cos(w) / d);
    b.b2 = (float) ((1.0 - alpha * a) / d);
    b.a1 = b.b1;
    b.a2 = (float) ((1.0 - alpha / a) / d);
    return b;
}

ChannelFilter::Biquad designShelf(bool lowShelf, float gainDb, double f0, double fs)
{
    if (gainDb == 0.0f)
        return passBiquad();
    const double a = std::pow(10.0, gainDb / 40.0);
    const double w = 2.0 * kPi * f0 / fs;
    const double c = std::cos(w);
    const double beta = std::sqrt(2.0) * std::sqrt(a) * std::sin(w);
    ChannelFilter::Biquad b;
    if (lowShelf)
    {
        const double d = (a + 1) + (a - 1) * c + beta;
        b.b0 = (float) (a * ((a + 1) - (a - 1) * c + beta) / d);
        b.b1 = (float) (2 * a * ((a - 1) - (a + 1) * c) / d);
        b.b2 = (float) (a * ((a + 1) - (a - 1) * c - beta) / d);
        b.a1 = (float) (-2 * ((a - 1) + (a + 1) * c) / d);
        b.a2 = (float) (((a + 1) + (a - 1) * c - beta) / d);
    }
    else
    {
        const double d = (a + 1) - (a - 1) * c + beta;
        b.b0 = (float) (a * ((a + 1) + (a - 1) * c + beta) / d);
        b.b1 = (float) (-2 * a * ((a - 1) + (a + 1) * c) / d);
        b.b2 = (float) (a * ((a + 1) + (a - 1) * c - beta) / d);
        b.a1 = (float) (2 * ((a - 1) - (a + 1) * c) / d);
        b.a2 = (float) (((a + 1) - (a - 1) * c - beta) / d);
    }
    return b;
}

// Transposed direct form II.
inline float runBiquad(const ChannelFilter::Biquad& b, float x, float& s1, float& s2) noexcept
{
    const float y = b.b0 * x + s1;
    s1 = b.b1 * x - b.a1 * y + s2;
    s2 = b.b2 * x - b.a2 * y;
    return y;
}

// One state-variable step; returns band and low through the references.
inline void runSvf(const ChannelFilter::CutSection& s, float x, float& ic1, float& ic2, float& band,
                   float& low) noexcept
{
    const float d = x - ic2;
    band = s.a1 * ic1 + s.a2 * d;
    low = ic2 + s.a2 * ic1 + s.a3 * d;
    ic1 = 2.0f * band - ic1;
    ic2 = 2.0f * low - ic2;
}

inline void flushTiny(float& v) noexcept
{
    if (std::abs(v) < kTinyState)
        v = 0.0f;
}
} // namespace

ChannelFilter::ChannelFilter() { design(Settings{}, 48000.0f); }

void ChannelFilter::design(const Settings& s, float sampleRate)
{
    // Settled controls give the same coefficients every block; the dozen transcendentals per
    // design add up over 24 players.
    if (designedRate > 0.0f && sampleRate == designedRate && s == designedFor)
    {
        flushTinyStates();
        return;
    }
    designedFor = s;
    designedRate = sampleRate;
    const double fs = std::max(1.0, (double) sampleRate);
    const double lim = 0.49 * fs;
    designCut(hp, s.hpFreq, s.hpRes, fs, lim);
    designCut(lp, s.lpFreq, s.lpRes, fs, lim);
    mid = designPeak(s.midFreq, s.midGainDb, fs, lim);
    shelves = ! (s.lowGainDb == 0.0f && s.highGainDb == 0.0f);
    low = designShelf(true, s.lowGainDb, std::min(220.0, lim), fs);
    high = designShelf(false, s.highGainDb, std::min(3200.0, lim), fs);
    flushTinyStates();
}

float ChannelFilter::processChannel(float x, int ch) noexcept
{
    float band, lowOut;
    runSvf(hp, x, hp.ic1[ch], hp.ic2[ch], band, lowOut);
    const float h = x - hp.k * band - lowOut;
    const float yh = hp.pole * (hp.yPrev[ch] + h - hp.xPrev[ch]);
    hp.xPrev[ch] = h;
    hp.yPrev[ch] = yh;

    runSvf(lp, yh, lp.ic1[ch], lp.ic2[ch], band, lowOut);
    const float yl = (1.0f - lp.pole) * lowOut + lp.pole * lp.yPrev[ch];
    lp.yPrev[ch] = yl;

    float y = runBiquad(mid, yl, s1[ch], s2[ch]);
    if (shelves)
    {
        y = runBiquad(low, y, s1[2 + ch], s2[2 + ch]);
        y = runBiquad(high, y, s1[4 + ch], s2[4 + ch]);
    }
    return y;
}

void ChannelFilter::process(float& left, float& right) noexcept
{
    left = processChannel(left, 0);
    right = processChannel(right, 1);
}

void ChannelFilter::clearState() noexcept
{
    for (auto* s : { &hp, &lp })
        for (int ch = 0; ch < 2; ++ch)
            s->ic1[ch] = s->ic2[ch] = s->xPrev[ch] = s->yPrev[ch] = 0.0f;
    for (int i = 0; i < 6; ++i)
        s1[i] = s2[i] = 0.0f;
}

void ChannelFilter::flushTinyStates() noexcept
{
    for (auto* s : { &hp, &lp })
        for (int ch = 0; ch < 2; ++ch)
        {
            flushTiny(s->ic1[ch]);
            flushTiny(s->ic2[ch]);
            flushTiny(s->xPrev[ch]);
            flushTiny(s->yPrev[ch]);
        }
    for (int i = 0; i < 6; ++i)
    {
        flushTiny(s1[i]);
        flushTiny(s2[i]);
    }
}
} // namespace corvel
