#pragma once

namespace corvel
{
/** A feed-forward compressor gain with a 6 dB soft knee and its envelope in decibels. The master
    compressor uses one; the sidechain ducker another. */
struct GainComputer
{
    bool on = false;
    float thresholdDb = -12.0f;
    float slope = 2.0f / 3.0f;
    float attack = 0.0f, release = 0.0f; // one-pole coefficients
    float makeup = 1.0f;
    float mix = 1.0f;
    float envelopeDb = 0.0f; // <= 0

    GainComputer();

    /** Ratio below 1 counts as 1 (no reduction). Per block, audio thread. */
    void configure(bool isOn, float threshold, float ratio, float attackMs, float releaseMs, float makeupDb,
                   float mixAmount, double rate) noexcept;

    /** Lets an envelope that has crept to within 1e-15 dB of rest be at rest. Every block;
        configure does it too. */
    void settleEnvelope() noexcept;

    /** Moves the envelope by one frame of the stereo level and gives the linear gain. */
    float gain(float l, float r) noexcept;

    /** The ducking gain: as gain() when on, else unity with the envelope at rest. */
    float duck(float l, float r) noexcept;
};
} // namespace corvel
