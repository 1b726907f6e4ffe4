#pragma once
// Worker threads (ordinary scheduling, highest priority) that share the audio thread's work on independent tasks (the players' own
// stages) within one block. The audio thread publishes a block by bumping a generation word;
// workers and the audio thread claim task indices from it one at a time, so whatever no worker
// picked up in time the audio thread does itself.
//
// While a block is in flight nothing here locks, allocates or sleeps. Between blocks a worker
// spins on the word, yielding; once the engine has been quiet for a while (the device stopped,
// an engine nobody renders) it polls once a millisecond instead, so idle engines cost nothing.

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
    static constexpr int kMaxTasks = 32;
    /** The environment variable that sets the worker count; 0 renders serially. */
    static constexpr const char* kWorkersVariable = "CORVEL_RENDER_WORKERS";

    using Task = void (*)(void* context, int index);

    /** Starts `workers` threads (clamped to 0..7) for `tasks` (at most 32) calls of task per block. */
    RenderPool(int workers, int tasks, Task task, void* context);
    ~RenderPool();
    RenderPool(const RenderPool&) = delete;
    RenderPool& operator=(const RenderPool&) = delete;

    /** The cores less one, at most 7, unless the environment variable gives a count. */
    static int workersFromEnvironment();

    int workers() const { return int(threads.size()); }

    /** Audio thread, first in a block, before touching what the tasks touch: the tasks a worker
        still runs from a block whose deadline passed (a bit per task). Those must not be touched
        in this block; every other task is safe to touch and runs in the next `run` (which calls
        this again). Never waits. */
    uint32_t stillRunning();

    /** Audio thread: runs every task not still running once, on the workers and this thread.
        Returns when all are done or, with a deadline, when it passed: the result has a bit set
        for each task not finished in this block (still running from before, or left running
        now). A deadline <= 0 waits for all. */
    uint32_t run(int64_t deadlineNanos);

    /** While no block renders (device start, teardown): waits until no worker runs a task. */
    void settle();

    /** Blocks in which the deadline left tasks running. */
    int64_t lateBlocks() const { return late.load(std::memory_order_relaxed); }

private:
    class Worker;
    friend class Worker;

    /** Claims and runs tasks of the published block until none is left. */
    void work();
    void workerLoop();

    const int taskCount;
    const Task task;
    void* const context;
    // High 32 bits: the block's generation; low 32 bits: the next task to claim.
    std::atomic<uint64_t> claim{ 0 };
    // Each task's ticket: (generation << 2) | phase. The audio thread opens a task for a block;
    // whoever claims it moves it to running only from open for that same block, so a claim that
    // comes too late (its block already gone) can never start, and a task still running is
    // neither reopened nor touched.
    std::array<std::atomic<uint64_t>, kMaxTasks> tickets{};
    std::atomic<bool> stopping{ false };
    std::atomic<int64_t> lastBlockNanos{ 0 };
    std::atomic<int64_t> late{ 0 };
    uint32_t generation = 0;
    std::vector<std::unique_ptr<Worker>> threads;
};
} // namespace corvel
