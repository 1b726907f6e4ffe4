#include "corvel/audio/HalfBand.h"

#include <cmath>

namespace corvel
{
namespace
{
constexpr double kPi = 3.14159265358979323846;
constexpr double kKaiserBeta = 9.0;

// Modified Bessel function of the first kind, order 0, by its power series (32 terms are plenty
// for beta 9).
double besselI0(double z)
{
    double sum = 0.0, term = 1.0;
    const double half = z / 2.0;
    for (int m = 0; m < 32; ++m)
    {
        if (m > 0)
            term *= half / m;
        sum += term * term;
    }
    return sum;
}
} // namespace

void makeHalfBandKernel(float* taps, int n)
{
    double raw[16]{};
    double total = 0.0;
    const double span = n - 1;
    for (int k = 0; k < n; ++k)
    {
        const double x = 2.0 * k - span;
        const double sinc = std::sin(x * kPi / 2.0) / (x * kPi);
        const double r = x / span;
        const double window = besselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / besselI0(kKaiserBeta);
        raw[k] = (double) (float) (sinc * window);
        total += raw[k];
    }
    for (int k = 0; k < n; ++k)
        taps[k] = (float) (raw[k] * 0.5 / total);
}

OversampledShaper::OversampledShaper()
{
    makeHalfBandKernel(k16, 16);
    makeHalfBandKernel(k8, 8);
}

void OversampledShaper::clear() noexcept
{
    up1.clear();
    up2.clear();
    down1a.clear();
    down1b.clear();
    down2a.clear();
    down2b.clear();
}
} // namespace corvel
