#pragma once

#include <cstdint>
#include <vector>

namespace corvel
{
/** The master reverb: a figure-eight plate of four input diffusers and two cross-coupled tanks,
    read stereo from fourteen taps. Lengths are given at a 29761 Hz reference rate and scaled by the
    device rate and the size. Buffers are sized in prepare for the largest room, so changing the
    size on the audio thread never allocates. */
class PlateReverb
{
public:
    static constexpr double kReferenceRate = 29761.0;

    /** The tank delay lines, in the order they are stored. */
    enum TankDelay
    {
        kDelayA1,
        kDelayB1,
        kDelayA2,
        kDelayB2
    };

    PlateReverb();

    /** Sizes every line for the rate (allocates; no block may render meanwhile). */
    void prepare(double rate);

    /** Size 0..1 (32 steps), decay time in ms, damping 0..1 (held at 0.85). Audio thread, per block. */
    void setParams(float size, float decayMs, float damp) noexcept;

    /** One frame: the stereo send in, the stereo reverb out. */
    void process(float inL, float inR, float& outL, float& outR) noexcept;

    float sizeScale() const { return scale; }
    float decayGain() const { return decay; }
    float inputBandwidth() const { return bandwidth; }
    float dampingCoefficient() const { return damping[0].coefficient; }
    int32_t tankDelayLength(TankDelay which) const { return delays[which].length; }

    /** Frames within which anything still inside the plate shows up at an output tap: after this
        long of silence in and out, the plate is truly empty. */
    int32_t settleFrames() const;

private:
    struct AllPass
    {
        std::vector<float> buffer;
        int32_t pos = 0, length = 1;
        float coefficient = 0, excursion = 0, phase = 0, increment = 0;
        float process(float x) noexcept;
    };
    struct Delay
    {
        std::vector<float> buffer;
        int32_t pos = 0, length = 1;
        float process(float x) noexcept;
    };
    struct Damper
    {
        float state = 0, coefficient = 0.7f;
    };
    struct Tap
    {
        bool fromAllPass;
        int line;
        float sign;
    };
    static const Tap kTaps[14];

    void setLengths(float sizeScale);
    float readTap(const Tap& tap, int32_t offset) const noexcept;
    float runTank(int tank, float x) noexcept;

    float scale = 0.875f;
    float rate = 48000.0f;
    float inputState = 0, bandwidth = 0.895f;
    AllPass allPasses[8]; // diffusers 1-4, tank A/B first all-pass, tank A/B second all-pass
    Delay delays[4];      // tank A/B first delay, tank A/B second delay
    Damper damping[2];
    float tankOut[2]{};
    float decay = 0.5f;
    int32_t tapOffsets[14]{};
};
} // namespace corvel
