// Run under ThreadSanitizer by tools/test.sh as well: the pool's wake path. The "audio thread"
// publishes blocks of random task sets (some empty), runs the rest itself, and waits for the
// workers, often with a deadline so short that tasks are left running into the next blocks;
// what a task writes must reach the audio thread whenever the pool says it finished, a task
// still running is never handed out again, and an empty block wakes nobody.

#include "corvel/audio/RenderPool.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <random>
#include <thread>

using namespace corvel;

namespace
{
#if defined(__SANITIZE_THREAD__)
constexpr int kBlocks = 4000; // the sanitizer slows every thread many times over
#else
constexpr int kBlocks = 40000;
#endif
constexpr int kTasks = 24;

struct Work
{
    std::array<int64_t, kTasks> runs{};     // plain: the pool's hand-over orders them
    std::array<uint32_t, kTasks> marks{};   // what the block that started the task wrote
    std::array<uint32_t, kTasks> stamped{}; // what the task copied from it
    std::atomic<uint64_t> slow{ 0 };        // tasks to dawdle in, a bit each

    static void task(void* context, int index)
    {
        auto& w = *static_cast<Work*>(context);
        w.stamped[(size_t) index] = w.marks[(size_t) index];
        ++w.runs[(size_t) index];
        if ((w.slow.load(std::memory_order_relaxed) >> index) & 1u)
            std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
};
} // namespace

TEST(RenderPoolThreads, BlocksOfRandomTasksWithDeadlinesHandEveryTaskOverAtMostOnce)
{
    Work work;
    RenderPool pool(3, kTasks, &Work::task, &work);
    std::mt19937 rng(7);
    // Per task: how often it was handed out (to the pool or run here), and how often it was
    // seen to finish. A task left to a deadline may run later or never; it never runs twice.
    std::array<int64_t, kTasks> handedOut{}, confirmed{};
    auto checkRuns = [&](int i) {
        EXPECT_GE(work.runs[(size_t) i], confirmed[(size_t) i]) << "task " << i;
        EXPECT_LE(work.runs[(size_t) i], handedOut[(size_t) i]) << "task " << i << " ran more often than handed out";
    };
    int64_t leftBlocks = 0, reportedBlocks = 0, emptyBlocks = 0;
    for (uint32_t b = 1; b <= uint32_t(kBlocks); ++b)
    {
        const uint32_t late = pool.stillRunning();
        const uint32_t pick = rng() % 5 == 0 ? 0u : uint32_t(rng()) & ((1u << kTasks) - 1);
        const uint32_t tasks = pick & ~late;
        work.slow.store(rng() % 50 == 0 ? uint64_t(1) << (rng() % kTasks) : 0, std::memory_order_relaxed);
        for (int i = 0; i < kTasks; ++i)
            if (((late >> i) & 1u) == 0) // a worker may still be inside the others: not to be touched
            {
                checkRuns(i);
                work.marks[(size_t) i] = b;
            }

        const int64_t wakes = pool.wakes();
        pool.start(tasks);
        if (tasks == 0)
        {
            EXPECT_EQ(pool.wakes(), wakes) << "an empty block woke a worker";
            ++emptyBlocks;
        }
        EXPECT_LE(pool.wakes() - wakes, 3);
        // Some of the tasks left out run here, as the engine runs its quiet players.
        for (int i = 0; i < kTasks; ++i)
            if ((((late | tasks) >> i) & 1u) == 0 && rng() % 3 == 0)
            {
                Work::task(&work, i);
                ++handedOut[(size_t) i];
                ++confirmed[(size_t) i];
            }
        for (int i = 0; i < kTasks; ++i)
            handedOut[(size_t) i] += (tasks >> i) & 1u;

        const int64_t deadline = b % 4 == 0 ? RenderPool::now() + 20'000 : 0;
        const uint32_t left = pool.finish(deadline);
        EXPECT_EQ(left & late, late) << "a task still running was not reported";
        EXPECT_EQ(left & ~(late | tasks), 0u) << "a task not handed out was reported";
        if (deadline == 0)
        {
            EXPECT_EQ(left, late) << "a block waited for left a task";
        }
        leftBlocks += left != late ? 1 : 0;
        reportedBlocks += left != 0 ? 1 : 0;
        for (int i = 0; i < kTasks; ++i)
            if (((tasks & ~left) >> i) & 1u)
            {
                EXPECT_EQ(work.stamped[(size_t) i], b) << "task " << i << " finished without its block's data";
                ++confirmed[(size_t) i];
            }
    }
    pool.settle();
    for (int i = 0; i < kTasks; ++i)
        checkRuns(i);
    EXPECT_GT(emptyBlocks, 0);
    EXPECT_GT(leftBlocks, 0) << "no deadline ever cut a block short";
    EXPECT_EQ(pool.lateBlocks(), reportedBlocks);
    std::printf("%lld of %d blocks left tasks to the deadline; %lld workers woken\n", (long long) leftBlocks, kBlocks,
                (long long) pool.wakes());
}
