#pragma once

#include <array>
#include <cstddef>

namespace corvel
{
/** Fills the N non-zero taps (N = 8 or 16) of a Kaiser-windowed (beta 9) half-band filter: the
    odd-position taps of a 2N-1 tap half-band whose centre tap is 0.5. Scaled so they sum to 0.5,
    which makes the polyphase up and down stages exactly unity at DC. */
void makeHalfBandKernel(float* taps, int n);

/** The last N values pushed into one polyphase branch, newest first, readable without wrapping. */
template <int N>
class BranchHistory
{
public:
    void push(float v) noexcept
    {
        pos = (pos == 0 ? kSize : pos) - 1;
        data[pos] = data[pos + kSize] = v;
    }
    /** The value pushed `back` pushes ago (0 = the newest). */
    float at(std::size_t back) const noexcept { return data[pos + back]; }
    /** The filtered value for symmetric taps: mirrored values are added before the multiply, and
        four running sums keep the additions from waiting on each other. */
    float fir(const float* taps) const noexcept
    {
        static_assert(N % 8 == 0, "pairs are summed four at a time");
        const float* h = data.data() + pos;
        float s0 = 0.0f, s1 = 0.0f, s2 = 0.0f, s3 = 0.0f;
        for (std::size_t i = 0; i < kSize / 2; i += 4)
        {
            s0 += taps[i] * (h[i] + h[kSize - 1 - i]);
            s1 += taps[i + 1] * (h[i + 1] + h[kSize - 2 - i]);
            s2 += taps[i + 2] * (h[i + 2] + h[kSize - 3 - i]);
            s3 += taps[i + 3] * (h[i + 3] + h[kSize - 4 - i]);
        }
        return (s0 + s1) + (s2 + s3);
    }
    void clear() noexcept { data.fill(0.0f); }

private:
    static constexpr std::size_t kSize = N;
    std::array<float, 2 * kSize> data{};
    std::size_t pos = 0;
};

/** One channel's 4x oversampled waveshaper: two half-band stages up (16 then 8 taps) and two down
    (8 then 16). Its output trails the input by about 18 frames. */
class OversampledShaper
{
public:
    OversampledShaper();

    template <typename Shape>
    float process(float s, Shape&& shape) noexcept
    {
        // Up to 2x: the filtered phase, then the plain delayed one.
        up1.push(s);
        const float p = 2.0f * up1.fir(k16);
        const float q = up1.at(7);

        // Up to 4x.
        up2.push(p);
        const float a1 = shape(2.0f * up2.fir(k8));
        const float b1 = shape(up2.at(3));
        up2.push(q);
        const float a2 = shape(2.0f * up2.fir(k8));
        const float b2 = shape(up2.at(3));

        // Down to 2x.
        down1a.push(a1);
        const float w1 = down1a.fir(k8) + 0.5f * down1b.at(3);
        down1b.push(b1);
        down1a.push(a2);
        const float w2 = down1a.fir(k8) + 0.5f * down1b.at(3);
        down1b.push(b2);

        // Down to 1x.
        down2a.push(w1);
        const float out = down2a.fir(k16) + 0.5f * down2b.at(7);
        down2b.push(w2);
        return out;
    }

    void clear() noexcept;

private:
    float k16[16], k8[8];
    BranchHistory<16> up1;
    BranchHistory<8> up2, down1a, down1b;
    BranchHistory<16> down2a, down2b;
};
} // namespace corvel
