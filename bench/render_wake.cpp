// What waking a sleeping render worker costs, the figures behind the pool's short spin
// (`RenderPool::kSpinNanos`): a worker that runs out of tasks spins for about what one sleep
// and wake costs its own core, then sleeps. A wake that comes within the spin is then cheaper
// than sleeping would have been, and one that comes later costs at most twice the cheapest.
//
// The worker runs with real-time scheduling, as the pool's do; the poster stands in for the
// audio thread. Rows: the worker's CPU time per sleep and wake, the latency from the post to
// the worker running (sleeping, and spinning when the post came), and the post itself.
//
//   build/bench/bench_render_wake

#include "corvel/audio/RenderPool.h"
#include "corvel/platform/FutexSemaphore.h"
#include "corvel/platform/ThreadUrgency.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

namespace
{
using corvel::platform::FutexSemaphore;

constexpr int kRounds = 4000;

int64_t nowNanos()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

int64_t threadCpuNanos()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Percentiles
{
    double p50, p99;
};

Percentiles percentiles(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return { v[v.size() / 2], v[std::min(v.size() - 1, v.size() * 99 / 100)] };
}

/** The worker takes a wake `kRounds` times; the poster posts after `gapMicros`. With `spin`,
    the worker polls for the wake instead of sleeping. */
struct Run
{
    std::vector<double> latencyUs, postUs;
    double workerCpuUsPerRound = 0.0;
    bool urgent = false;
};

Run measure(int gapMicros, bool spin)
{
    FutexSemaphore wake(1);
    std::atomic<int64_t> postedAt{ 0 };
    std::atomic<int> taken{ 0 };
    Run run;
    run.latencyUs.reserve(kRounds);
    std::thread worker([&] {
        run.urgent = corvel::platform::setCallingThreadUrgent(true);
        const int64_t cpuStart = threadCpuNanos();
        for (int i = 0; i < kRounds; ++i)
        {
            if (spin)
                while (! wake.tryTake())
                {
                }
            else
                wake.take();
            run.latencyUs.push_back(double(nowNanos() - postedAt.load()) / 1000.0);
            taken.store(i + 1);
        }
        run.workerCpuUsPerRound = double(threadCpuNanos() - cpuStart) / 1000.0 / kRounds;
    });
    for (int i = 0; i < kRounds; ++i)
    {
        std::this_thread::sleep_for(std::chrono::microseconds(gapMicros));
        const int64_t before = nowNanos();
        postedAt.store(before);
        wake.post(1);
        run.postUs.push_back(double(nowNanos() - before) / 1000.0);
        while (taken.load() <= i)
            std::this_thread::yield();
    }
    worker.join();
    return run;
}
} // namespace

int main()
{
    const Run sleeping = measure(500, false);
    const Run spinning = measure(500, true);
    const auto sleepLatency = percentiles(sleeping.latencyUs);
    const auto spinLatency = percentiles(spinning.latencyUs);
    const auto postSleeping = percentiles(sleeping.postUs);
    const auto postSpinning = percentiles(spinning.postUs);
    std::printf("worker thread: %s\n",
                sleeping.urgent ? "real-time scheduling" : "ordinary scheduling (real-time refused)");
    std::printf("%-58s %9s %9s\n", "render worker wake (4000 rounds, a post every 500 us)", "p50 us", "p99 us");
    std::printf("%-58s %9.2f %9.2f\n", "post to worker running, the worker asleep", sleepLatency.p50, sleepLatency.p99);
    std::printf("%-58s %9.2f %9.2f\n", "post to worker running, the worker spinning", spinLatency.p50, spinLatency.p99);
    std::printf("%-58s %9.2f %9.2f\n", "the post itself, the worker asleep (one futex call)", postSleeping.p50,
                postSleeping.p99);
    std::printf("%-58s %9.2f %9.2f\n", "the post itself, the worker spinning (no call)", postSpinning.p50,
                postSpinning.p99);
    std::printf("worker CPU per sleep and wake: %.2f us (the spin before sleeping: %.0f us)\n",
                sleeping.workerCpuUsPerRound, double(corvel::RenderPool::kSpinNanos) / 1000.0);
    return 0;
}
