#include "corvel/audio/RenderPool.h"

#include "corvel/platform/ThreadUrgency.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace corvel
{
namespace
{
inline void relax()
{
#if defined(__SSE2__)
    _mm_pause();
#endif
}

constexpr uint32_t generationOf(uint64_t word) { return uint32_t(word >> 32); }
constexpr uint32_t countOf(uint64_t word) { return uint32_t(word >> 16) & 0xffffu; }
constexpr uint32_t indexOf(uint64_t word) { return uint32_t(word) & 0xffffu; }
constexpr uint64_t claimWord(uint32_t generation, uint32_t count)
{
    return (uint64_t(generation) << 32) | (uint64_t(count) << 16);
}

enum Phase : uint64_t
{
    kOpen = 0,
    kRunning = 1,
    kDone = 2,
};

constexpr uint64_t ticket(uint32_t generation, Phase phase) { return (uint64_t(generation) << 2) | phase; }
constexpr bool isRunning(uint64_t t) { return (t & 3u) == kRunning; }
} // namespace

class RenderPool::Worker final : public juce::Thread
{
public:
    explicit Worker(RenderPool& p) : juce::Thread("Corvel render"), pool(p) {}
    ~Worker() override { stopThread(-1); }

    void run() override
    {
        // The audio thread renders without denormals; the same players must give the same bits here.
        juce::FloatVectorOperations::disableDenormalisedNumberSupport(true);
        pool.workerLoop();
    }

private:
    RenderPool& pool;
};

RenderPool::RenderPool(int workers, int tasks, Task fn, void* c)
    : taskCount(std::clamp(tasks, 0, kMaxTasks)), task(fn), context(c), wake(std::clamp(workers, 1, kMaxWorkers))
{
    for (auto& t : tickets)
        t.store(ticket(0, kDone), std::memory_order_relaxed);
    for (auto& o : order)
        o.store(0, std::memory_order_relaxed);
    // No block yet: a worker finds nothing to claim.
    claim.store(claimWord(0, 0), std::memory_order_relaxed);
    const int count = std::clamp(workers, 0, kMaxWorkers);
    for (int i = 0; i < count; ++i)
    {
        threads.push_back(std::make_unique<Worker>(*this));
        threads.back()->startThread(juce::Thread::Priority::highest);
    }
}

RenderPool::~RenderPool()
{
    stopping.store(true);
    for (auto& t : threads)
        t->signalThreadShouldExit();
    // One wake each: a worker takes at most one before it sees the flag.
    wake.post(int32_t(threads.size()));
    threads.clear(); // each joins
}

int RenderPool::workersFromEnvironment()
{
    if (const char* value = std::getenv(kWorkersVariable); value != nullptr && *value != '\0')
    {
        char* end = nullptr;
        const long n = std::strtol(value, &end, 10);
        if (end != value && *end == '\0')
            return int(std::clamp<long>(n, 0, kMaxWorkers));
    }
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 0, kMaxWorkers);
}

int64_t RenderPool::now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void RenderPool::work()
{
    for (;;)
    {
        const uint64_t word = claim.load(std::memory_order_acquire);
        if (indexOf(word) >= countOf(word))
            return;
        const uint64_t mine = claim.fetch_add(1, std::memory_order_acq_rel);
        const uint32_t entry = indexOf(mine);
        if (entry >= countOf(mine))
            return;
        const uint32_t index = order[entry].load(std::memory_order_relaxed);
        // A task still running from an earlier block, or a claim whose block has gone: skip it.
        const uint32_t g = generationOf(mine);
        uint64_t open = ticket(g, kOpen);
        if (index >= uint32_t(taskCount)
            || ! tickets[index].compare_exchange_strong(open, ticket(g, kRunning), std::memory_order_acq_rel,
                                                        std::memory_order_relaxed))
            continue;
        task(context, int(index));
        tickets[index].store(ticket(g, kDone), std::memory_order_release);
    }
}

void RenderPool::awaitWake()
{
    // A wake that comes within the spin costs no sleep and no second system call; later than
    // that, the worker sleeps and the audio thread's post wakes it.
    const int64_t until = now() + kSpinNanos;
    do
    {
        if (wake.tryTake())
            return;
        relax();
    } while (now() < until);
    wake.take();
}

void RenderPool::workerLoop()
{
    int applied = 0; // a new thread runs with ordinary scheduling
    while (! stopping.load(std::memory_order_relaxed))
    {
        awaitWake();
        if (stopping.load(std::memory_order_relaxed))
            return;
        // Since a worker sleeps between blocks, real-time scheduling takes no core from the
        // machine's ordinary threads; one system call, and only when the audio thread changed.
        if (const int wanted = priority.load(std::memory_order_relaxed); wanted != applied)
        {
            platform::setCallingThreadRealtimePriority(wanted);
            applied = wanted;
        }
        work();
    }
}

uint32_t RenderPool::stillRunning()
{
    uint32_t next = generation + 1;
    if (next == 0)
        ++next; // generation 0 is the tickets' starting point
    uint32_t busy = 0;
    for (int i = 0; i < taskCount; ++i)
    {
        auto& t = tickets[(size_t) i];
        uint64_t seen = t.load(std::memory_order_acquire);
        // Closing the task for the next block shuts out a late claim from an earlier one; the
        // exchange fails only when such a claim started the task since the load: it runs on.
        if (isRunning(seen)
            || ! t.compare_exchange_strong(seen, ticket(next, kDone), std::memory_order_acq_rel,
                                           std::memory_order_acquire))
            busy |= uint32_t(1) << i;
    }
    running = busy;
    return busy;
}

void RenderPool::start(uint32_t tasks)
{
    // Once per device start: a worker that outranked the thread waiting for it could take that
    // thread's core and hold the whole block up.
    if (! priorityKnown.load(std::memory_order_relaxed))
    {
        priorityKnown.store(true, std::memory_order_relaxed);
        const int audio = platform::callingThreadRealtimePriority();
        priority.store(audio > 0 ? std::clamp(audio - 1, 1, kWorkerPriority) : 0, std::memory_order_relaxed);
    }
    ++generation;
    if (generation == 0)
        ++generation;
    started = tasks & ~running;
    if (taskCount < kMaxTasks)
        started &= (uint32_t(1) << taskCount) - 1;
    uint32_t count = 0;
    for (int i = 0; i < taskCount; ++i)
        if ((started >> i) & 1u)
        {
            // Closed by stillRunning for this generation, so no late claim can race the opening.
            tickets[(size_t) i].store(ticket(generation, kOpen), std::memory_order_relaxed);
            order[count++].store(uint8_t(i), std::memory_order_relaxed);
        }
    claim.store(claimWord(generation, count), std::memory_order_release);
    if (count > 0)
        woken.fetch_add(wake.post(std::min<int32_t>(int32_t(count), int32_t(threads.size()))),
                        std::memory_order_relaxed);
}

uint32_t RenderPool::finish(int64_t deadline)
{
    work();
    uint32_t left = running;
    const uint64_t finished = ticket(generation, kDone);
    for (int i = 0; i < taskCount; ++i)
    {
        if (((started >> i) & 1u) == 0)
            continue;
        while (tickets[(size_t) i].load(std::memory_order_acquire) != finished)
        {
            if (deadline > 0 && now() >= deadline)
            {
                left |= uint32_t(1) << i;
                break;
            }
            relax();
        }
    }
    started = 0;
    if (left != 0)
        late.fetch_add(1, std::memory_order_relaxed);
    return left;
}

void RenderPool::settle()
{
    // Closing the tasks for the next block shuts out late claims; only started ones are waited for.
    while (stillRunning() != 0)
        std::this_thread::yield();
    priorityKnown.store(false, std::memory_order_relaxed); // the next device may call from another thread
}
} // namespace corvel
