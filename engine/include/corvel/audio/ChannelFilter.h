#pragma once

namespace corvel
{
/** A stereo channel strip filter: resonant 18 dB/octave high-pass and low-pass cuts, a peaking mid
    band and low and high shelves. Designed once per block, run frame by frame on the audio thread.
    The same filter shapes the master bus and the master delay line. */
class ChannelFilter
{
public:
    struct Settings
    {
        float hpFreq = 20.0f;
        float hpRes = 0.0f;
        float lpFreq = 20000.0f;
        float lpRes = 0.0f;
        float midFreq = 1000.0f;
        float midGainDb = 0.0f;
        float lowGainDb = 0.0f;
        float highGainDb = 0.0f;

        bool operator==(const Settings& o) const
        {
            return hpFreq == o.hpFreq && hpRes == o.hpRes && lpFreq == o.lpFreq && lpRes == o.lpRes
                   && midFreq == o.midFreq && midGainDb == o.midGainDb && lowGainDb == o.lowGainDb
                   && highGainDb == o.highGainDb;
        }
    };

    /** A resonant cut: a state-variable stage plus a one-pole stage at the same corner. */
    struct CutSection
    {
        float a1 = 0, a2 = 0, a3 = 0, k = 0;
        float ic1[2]{}, ic2[2]{};
        float xPrev[2]{}, yPrev[2]{};
        float pole = 0; // one-pole coefficient exp(-2 pi f / fs)
    };

    struct Biquad
    {
        float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    };

    ChannelFilter();

    /** Computes every coefficient for the sample rate (only when the settings or the rate
        changed); the running states are kept. */
    void design(const Settings& settings, float sampleRate);

    /** One stereo frame in place. */
    void process(float& left, float& right) noexcept;

    /** Silences the running states; the coefficients stay. */
    void clearState() noexcept;

    const CutSection& highPass() const { return hp; }
    const CutSection& lowPass() const { return lp; }
    bool shelvesOn() const { return shelves; }

private:
    float processChannel(float x, int ch) noexcept;
    void flushTinyStates() noexcept;

    CutSection hp, lp;
    Biquad mid, low, high;
    float s1[6]{}, s2[6]{}; // mid L/R, low L/R, high L/R
    bool shelves = false;
    Settings designedFor;
    float designedRate = 0.0f;
};

/** The filter settings of any state that carries the eight EQ Params under the usual names: a
    player's channel and the master delay's tone block share one reading of them. */
template <typename EqState>
ChannelFilter::Settings smoothedFilterSettings(const EqState& s)
{
    ChannelFilter::Settings f;
    f.hpFreq = s.eqHpFreq.smoothed;
    f.hpRes = s.eqHpRes.smoothed;
    f.lpFreq = s.eqLpFreq.smoothed;
    f.lpRes = s.eqLpRes.smoothed;
    f.midFreq = s.eqMidFreq.smoothed;
    f.midGainDb = s.eqMidGainDb.smoothed;
    f.lowGainDb = s.eqLowGainDb.smoothed;
    f.highGainDb = s.eqHighGainDb.smoothed;
    return f;
}
} // namespace corvel
