#pragma once
// How objects reach the audio thread and come back: one producer thread, one consumer thread,
// no lock and no allocation. Each index sits on its own cache line so the two sides do not
// fight over one.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace corvel
{
template <typename T, std::size_t N>
class HandoffQueue
{
    static_assert(N == 4 || N == 8 || N == 16, "hand-over rings have 4, 8 or 16 slots");

public:
    /** One slot always stays free, so a ring of N slots holds N - 1 items. */
    static constexpr std::size_t kCapacity = N - 1;

    /** Producer only. False when full; the item then stays with the caller untouched. */
    bool push(T&& item)
    {
        const uint64_t w = writeIndex.load(std::memory_order_relaxed);
        const uint64_t next = (w + 1) % N;
        if (next == readIndex.load(std::memory_order_acquire))
            return false;
        slots[w] = std::move(item);
        writeIndex.store(next, std::memory_order_release);
        return true;
    }

    /** Producer only: pushes a copy (for shared pointers the caller keeps its own reference). */
    bool push(const T& item)
    {
        T copy(item);
        return push(std::move(copy));
    }

    /** Consumer only. False when empty; otherwise the oldest item is moved into `out`, leaving
        nothing behind in the ring. */
    bool pop(T& out)
    {
        const uint64_t r = readIndex.load(std::memory_order_relaxed);
        if (r == writeIndex.load(std::memory_order_acquire))
            return false;
        out = std::move(slots[r]);
        slots[r] = T();
        readIndex.store((r + 1) % N, std::memory_order_release);
        return true;
    }

    /** Exact on the producer's own thread: a push now would fail. */
    bool full() const
    {
        return (writeIndex.load(std::memory_order_relaxed) + 1) % N == readIndex.load(std::memory_order_acquire);
    }

    /** A snapshot; exact only on the consumer's own thread when the producer is idle. */
    bool empty() const
    {
        return readIndex.load(std::memory_order_acquire) == writeIndex.load(std::memory_order_acquire);
    }

private:
    alignas(64) std::atomic<uint64_t> writeIndex{ 0 };
    alignas(64) std::atomic<uint64_t> readIndex{ 0 };
    alignas(64) T slots[N]{};
};
} // namespace corvel
