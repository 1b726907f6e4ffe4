#pragma once
// Measuring rendered test signals: sines in, the level of one frequency out.

#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace corvel::test
{
constexpr double kTwoPi = 6.28318530717958647692;

inline std::vector<float> sine(double freq, double rate, int frames, float amplitude = 1.0f)
{
    std::vector<float> out((size_t) frames);
    for (int i = 0; i < frames; ++i)
        out[(size_t) i] = amplitude * (float) std::sin(kTwoPi * freq * i / rate);
    return out;
}

/** The amplitude of the component at freq in signal[from..], by correlation with a complex tone. */
inline double amplitudeAt(const std::vector<float>& signal, double freq, double rate, size_t from)
{
    std::complex<double> sum;
    for (size_t i = from; i < signal.size(); ++i)
        sum += (double) signal[i] * std::polar(1.0, -kTwoPi * freq * (double) i / rate);
    return 2.0 * std::abs(sum) / (double) (signal.size() - from);
}

inline double toDb(double gain) { return 20.0 * std::log10(gain); }
} // namespace corvel::test
