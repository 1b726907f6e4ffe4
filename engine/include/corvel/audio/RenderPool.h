#pragma once
// Worker threads that share the audio thread's work on independent tasks (the players' own
// stages) within one block. The audio thread publishes the block's tasks under a new generation
// and wakes one sleeping worker per task (all of them at most) with a single futex call; workers
// and the audio thread then claim the tasks one at a time, so whatever no worker picked up in
// time the audio thread does itself.
//
// Nothing here locks or allocates. Between blocks a worker spins a few microseconds for the
// next wake, then sleeps in the kernel: a block without tasks wakes nobody, and an engine at
// rest costs nothing. The workers run one step below the audio thread's real-time priority
// (at most `kWorkerPriority`), so a woken worker is not queued behind the machine's ordinary
// threads, yet never takes the core of the thread that waits for it; under an audio thread
// without real-time scheduling they run as ordinary threads too.

#include "corvel/platform/FutexSemaphore.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvel
{
class RenderPool
{
public:
    static constexpr int kMaxWorkers = 7;
    /** The highest real-time priority a worker takes: low, as device threads run far above. */
    static constexpr int kWorkerPriority = 10;
    static constexpr int kMaxTasks = 32;
    /** How long a worker that ran out of tasks looks for another wake before it sleeps. Short,
        by measurement (bench_render_wake): a sleep and a wake cost the worker 15-20 µs of CPU,
        and a block's wakes all come at its start, so the next one is at least the mix and the
        master chain away (about 90 µs even with blocks back to back). A longer spin would only
        burn a core; this one costs less than the sleep it may save. */
    static constexpr int64_t kSpinNanos = 5'000;
    /** The environment variable that sets the worker count; 0 renders serially. */
    static constexpr const char* kWorkersVariable = "CORVEL_RENDER_WORKERS";

    using Task = void (*)(void* context, int index);

    /** Starts `workers` threads (clamped to 0..7) for up to `tasks` (at most 32) calls of task per block. */
    RenderPool(int workers, int tasks, Task task, void* context);
    ~RenderPool();
    RenderPool(const RenderPool&) = delete;
    RenderPool& operator=(const RenderPool&) = delete;

    /** The cores less one, at most 7, unless the environment variable gives a count. */
    static int workersFromEnvironment();

    /** The steady clock in nanoseconds: the time base of `finish`'s deadline. */
    static int64_t now();

    int workers() const { return int(threads.size()); }

    /** Audio thread, first in a block, before touching what the tasks touch: the tasks a worker
        still runs from a block whose deadline passed (a bit per task). Those must not be touched
        in this block; every other task is safe to touch, to run here or to hand to `start`.
        Never waits. */
    uint32_t stillRunning();

    /** Audio thread, after `stillRunning`: hands this block's `tasks` (a bit per task; those
        still running are left out) to the workers and wakes one sleeping worker per task, at
        most every worker; no task wakes nobody. The caller may run other tasks itself before
        `finish`. */
    void start(uint32_t tasks);

    /** Audio thread: claims and runs what the workers have not taken yet, then waits for theirs
        until all are done or the steady clock (`now`) reaches `deadline` (<= 0: waits for all).
        The result has a bit set for each task not finished in this block (still running from
        before, or left running now). */
    uint32_t finish(int64_t deadline);

    /** While no block renders (device start, teardown): waits until no worker runs a task. The
        next `start` looks at the calling thread's scheduling again. */
    void settle();

    /** The real-time priority the workers take (0: ordinary scheduling), as the last `start`
        after a `settle` or the construction found the audio thread's. */
    int workerPriority() const { return priority.load(std::memory_order_relaxed); }

    /** Blocks in which the deadline left tasks running. */
    int64_t lateBlocks() const { return late.load(std::memory_order_relaxed); }
    /** Workers woken so far, summed over the blocks. */
    int64_t wakes() const { return woken.load(std::memory_order_relaxed); }

private:
    class Worker;
    friend class Worker;

    /** Claims and runs tasks of the published block until none is left. */
    void work();
    void workerLoop();
    /** A wake to take: spins briefly, then sleeps for it. */
    void awaitWake();

    const int taskCount;
    const Task task;
    void* const context;
    // High 32 bits: the block's generation; bits 16..31: the block's task count; low 16 bits:
    // the next entry of `order` to claim.
    std::atomic<uint64_t> claim{ 0 };
    // The block's tasks in claiming order; an entry read for an old generation is harmless, as
    // its task's ticket then refuses the claim.
    std::array<std::atomic<uint8_t>, kMaxTasks> order{};
    // Each task's ticket: (generation << 2) | phase. The audio thread opens a task for a block;
    // whoever claims it moves it to running only from open for that same block, so a claim that
    // comes too late (its block already gone) can never start, and a task still running is
    // neither reopened nor touched.
    std::array<std::atomic<uint64_t>, kMaxTasks> tickets{};
    platform::FutexSemaphore wake;
    std::atomic<bool> stopping{ false };
    std::atomic<int64_t> late{ 0 };
    std::atomic<int64_t> woken{ 0 };
    std::atomic<int> priority{ 0 };
    std::atomic<bool> priorityKnown{ false }; // the audio thread's scheduling was looked at
    uint32_t generation = 0;
    uint32_t running = 0; // the last `stillRunning`
    uint32_t started = 0; // the tasks of the current block
    std::vector<std::unique_ptr<Worker>> threads;
};
} // namespace corvel
