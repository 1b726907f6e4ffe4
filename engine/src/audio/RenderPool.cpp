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
// After this long without a block the workers stop spinning and poll once a millisecond.
constexpr int64_t kSpinNanos = 50'000'000;

int64_t nowNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline void relax()
{
#if defined(__SSE2__)
    _mm_pause();
#endif
}

constexpr uint32_t generationOf(uint64_t word) { return uint32_t(word >> 32); }
constexpr uint32_t indexOf(uint64_t word) { return uint32_t(word); }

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

RenderPool::RenderPool(int workers, int tasks, Task t, void* c)
    : taskCount(std::clamp(tasks, 0, kMaxTasks)), task(t), context(c)
{
    for (auto& t : tickets)
        t.store(ticket(0, kDone), std::memory_order_relaxed);
    // Every task starts out claimed, so a worker finds nothing before the first block.
    claim.store(uint64_t(uint32_t(taskCount)), std::memory_order_relaxed);
    lastBlockNanos.store(nowNanos(), std::memory_order_relaxed);
    const int count = std::clamp(workers, 0, kMaxWorkers);
    for (int i = 0; i < count; ++i)
    {
        threads.push_back(std::make_unique<Worker>(*this));
        // Real-time scheduling only within a block (see workerLoop): a real-time thread that spun
        // between blocks would keep every ordinary thread (the window, the feeder) off its core.
        threads.back()->startThread(juce::Thread::Priority::highest);
    }
}

RenderPool::~RenderPool()
{
    stopping.store(true);
    for (auto& t : threads)
        t->signalThreadShouldExit();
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

void RenderPool::work()
{
    for (;;)
    {
        const uint64_t word = claim.load(std::memory_order_acquire);
        if (indexOf(word) >= uint32_t(taskCount))
            return;
        const uint64_t mine = claim.fetch_add(1, std::memory_order_acq_rel);
        const uint32_t index = indexOf(mine);
        if (index >= uint32_t(taskCount))
            return;
        // A task still running from an earlier block, or a claim whose block has gone: skip it.
        const uint32_t g = generationOf(mine);
        uint64_t open = ticket(g, kOpen);
        if (!tickets[index].compare_exchange_strong(open, ticket(g, kRunning), std::memory_order_acq_rel,
                                                    std::memory_order_relaxed))
            continue;
        task(context, int(index));
        tickets[index].store(ticket(g, kDone), std::memory_order_release);
    }
}

void RenderPool::workerLoop()
{
    // Within a block a worker runs with real-time scheduling, so the machine's other threads
    // cannot preempt it half way through a player the audio thread then waits for; between
    // blocks it spins with ordinary scheduling, which leaves every other thread its share.
    bool mayBeUrgent = true;
    while (!stopping.load(std::memory_order_relaxed))
    {
        const uint64_t word = claim.load(std::memory_order_acquire);
        if (indexOf(word) < uint32_t(taskCount))
        {
            const bool urgent = mayBeUrgent && platform::setCallingThreadUrgent(true);
            mayBeUrgent = urgent;
            work();
            if (urgent)
                platform::setCallingThreadUrgent(false);
            continue;
        }
        if (nowNanos() - lastBlockNanos.load(std::memory_order_relaxed) < kSpinNanos)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

uint32_t RenderPool::stillRunning()
{
    uint32_t next = generation + 1;
    if (next == 0)
        ++next; // generation 0 is the tickets' starting point
    uint32_t running = 0;
    for (int i = 0; i < taskCount; ++i)
    {
        auto& t = tickets[(size_t) i];
        uint64_t seen = t.load(std::memory_order_acquire);
        // Fails only when a late claim started the task since the load: it runs on.
        if (isRunning(seen)
            || !t.compare_exchange_strong(seen, ticket(next, kOpen), std::memory_order_acq_rel,
                                          std::memory_order_acquire))
            running |= uint32_t(1) << i;
    }
    return running;
}

uint32_t RenderPool::run(int64_t deadlineNanos)
{
    const uint32_t skipped = stillRunning();
    const int64_t start = nowNanos();
    lastBlockNanos.store(start, std::memory_order_relaxed);
    ++generation;
    if (generation == 0)
        ++generation;
    claim.store(uint64_t(generation) << 32, std::memory_order_release);
    work();

    uint32_t left = skipped;
    const uint64_t finished = ticket(generation, kDone);
    for (int i = 0; i < taskCount; ++i)
    {
        if ((skipped >> i) & 1u)
            continue;
        while (tickets[(size_t) i].load(std::memory_order_acquire) != finished)
        {
            if (deadlineNanos > 0 && nowNanos() - start > deadlineNanos)
            {
                left |= uint32_t(1) << i;
                break;
            }
            relax();
        }
    }
    if (left != 0)
        late.fetch_add(1, std::memory_order_relaxed);
    return left;
}

void RenderPool::settle()
{
    // Opening the tasks for the next block shuts out late claims; only started ones are waited for.
    while (stillRunning() != 0)
        std::this_thread::yield();
}
} // namespace corvel
