#pragma once
// Shared by the benchmark programs: wall-clock timing and the peak memory of the run.

#include <chrono>
#include <sys/resource.h>

namespace corvel::bench
{
template <typename Fn>
double millis(Fn&& fn)
{
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/** The peak resident memory of the process so far, in MB. */
inline double peakMemoryMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}
} // namespace corvel::bench
