#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace corvel
{
/** One smoothed setting of a player or of the master.

    The message thread only ever writes `value` (a plain store: `p.value = x` or `p.set(x)`). The
    audio thread calls `advance` once at the start of each block and then either reads `smoothed`
    (moved toward the target once per block) or calls `next` once per sample for a linear ramp
    that lands exactly on the target at the end of the block.

    Every word is an atomic with relaxed order, so a write from the message thread while the
    audio thread runs is well defined; on x86-64 these are plain loads and stores. */
template <typename T>
struct Param
{
    static_assert(std::is_floating_point<T>::value, "Param smooths floating-point settings");

    /** The block length over which `smoothed` covers the whole distance to the target. */
    static constexpr int kSmoothingFrames = 512;

    std::atomic<T> value;
    std::atomic<T> current;
    std::atomic<T> smoothed;
    std::atomic<T> step{ 0 };
    std::atomic<std::int32_t> remaining{ 0 };

    Param(T initial = T(0)) noexcept : value(initial), current(initial), smoothed(initial), rampTarget(initial) {}

    Param(const Param& other) noexcept : Param(other.value.load(std::memory_order_relaxed)) { copyFrom(other); }

    Param& operator=(const Param& other) noexcept
    {
        if (this != &other)
            copyFrom(other);
        return *this;
    }

    /** Sets the target; the audio thread glides to it. */
    void set(T v) noexcept { value.store(v, std::memory_order_relaxed); }

    /** The target, as the message thread last wrote it. */
    T target() const noexcept { return value.load(std::memory_order_relaxed); }

    /** Sets the target with no glide: `current` and `smoothed` take it at once. */
    void jump(T v) noexcept
    {
        value.store(v, std::memory_order_relaxed);
        current.store(v, std::memory_order_relaxed);
        smoothed.store(v, std::memory_order_relaxed);
        step.store(T(0), std::memory_order_relaxed);
        remaining.store(0, std::memory_order_relaxed);
        rampTarget.store(v, std::memory_order_relaxed);
    }

    /** Start of a block of n frames (audio thread). */
    void advance(int n) noexcept
    {
        const T v = value.load(std::memory_order_relaxed);

        T s = smoothed.load(std::memory_order_relaxed);
        if (n > 0 && s != v)
        {
            s += (v - s) * std::min(T(1), T(n) / T(kSmoothingFrames));
            if (std::abs(v - s) <= std::abs(v) * T(0.0001) + T(0.000001))
                s = v;
            smoothed.store(s, std::memory_order_relaxed);
        }

        const T c = current.load(std::memory_order_relaxed);
        if (n > 0 && c != v)
        {
            remaining.store(n, std::memory_order_relaxed);
            step.store((v - c) / T(n), std::memory_order_relaxed);
        }
        else
        {
            current.store(v, std::memory_order_relaxed);
            step.store(T(0), std::memory_order_relaxed);
            remaining.store(0, std::memory_order_relaxed);
        }
        rampTarget.store(v, std::memory_order_relaxed);
    }

    /** The next per-sample value of the running ramp (audio thread). */
    T next() noexcept
    {
        const std::int32_t left = remaining.load(std::memory_order_relaxed);
        if (left < 1)
            return current.load(std::memory_order_relaxed);

        // The last step lands on the target the ramp was started for, not on a target written
        // since, which would snap the whole of a later move onto one sample.
        const T c = left == 1 ? rampTarget.load(std::memory_order_relaxed)
                              : current.load(std::memory_order_relaxed) + step.load(std::memory_order_relaxed);
        current.store(c, std::memory_order_relaxed);
        remaining.store(left - 1, std::memory_order_relaxed);
        return c;
    }

private:
    std::atomic<T> rampTarget;

    void copyFrom(const Param& other) noexcept
    {
        const auto relaxed = std::memory_order_relaxed;
        value.store(other.value.load(relaxed), relaxed);
        current.store(other.current.load(relaxed), relaxed);
        smoothed.store(other.smoothed.load(relaxed), relaxed);
        step.store(other.step.load(relaxed), relaxed);
        remaining.store(other.remaining.load(relaxed), relaxed);
        rampTarget.store(other.rampTarget.load(relaxed), relaxed);
    }
};
} // namespace corvel
