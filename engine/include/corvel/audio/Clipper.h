#pragma once

#include "corvel/audio/HalfBand.h"

namespace corvel
{
/** The master clipper: drive into a soft-kneed (or hard) clip at a ceiling, shaped at four times
    the rate so the clipping adds little aliasing. Its dry path is delayed to match the shaper, so
    turning it on or off (a 5 ms fade) never shifts the timing. */
class Clipper
{
public:
    /** Frames between a frame entering and leaving, on or off. */
    static constexpr int kLatency = 18;

    Clipper();

    /** Histories cleared, the wet mix fully in when on, else out (at every device start). */
    void reset() noexcept;

    /** Drive 0..18 dB, ceiling -12..0 dB, softness 0..1 (0 = hard clip). Per block. */
    void configure(bool on, float driveDb, float ceilingDb, float softness, double rate) noexcept;

    void process(float& left, float& right) noexcept;

    /** The transfer curve at the oversampled rate. */
    float shape(float s) const noexcept;

    /** How far the driven signal went over the ceiling lately, dB (0 when it did not). */
    float overshootDb() const { return meter; }

private:
    bool on = false;
    float drive = 1.0f, ceiling = 1.0f;
    float knee = 0.65f, curveA = 0, curveB = 0, curveC = 0;
    float mix = 0.0f, mixStep = 1.0f;
    float meter = 0.0f, meterDecay = 0.0f;
    OversampledShaper shapers[2];
    float dry[2][kLatency]{};
    int dryIndex = 0;
};
} // namespace corvel
