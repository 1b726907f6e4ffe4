#pragma once

#include <cmath>

namespace corvel::levels
{
/** Decibels to a linear gain, 10^(dB/20). */
inline float fromDb(float db) noexcept { return std::pow(10.0f, db / 20.0f); }

/** A linear level to decibels, 20 log10(level); the caller keeps level above 0. */
inline float toDb(float level) noexcept { return 20.0f * std::log10(level); }

/** A one-pole coefficient for a time constant: exp(-1 / (ms * 0.001 * rate)). */
inline float onePole(double ms, double rate) noexcept { return (float) std::exp(-1.0 / (ms * 0.001 * rate)); }

/** The per-sample step of a 5 ms fade between a stage's dry and wet paths. */
inline float fadeStep(double rate) noexcept
{
    const double frames = rate * 0.005;
    return (float) (1.0 / (frames > 1.0 ? frames : 1.0));
}
} // namespace corvel::levels
