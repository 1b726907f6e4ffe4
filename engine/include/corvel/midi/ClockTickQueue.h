#pragma once
// Due times of outgoing MIDI clock ticks, from the audio thread (one producer) to the message
// thread's timer (one consumer). A full queue drops the newest tick rather than overwrite one
// the timer may be reading; a timer that late is already out of time with the music.

#include <atomic>
#include <cstdint>

namespace corvel::ui
{
class ClockTickQueue
{
public:
    static constexpr uint32_t kSlots = 64;

    /** Producer. False when the queue is full and the tick was dropped. */
    bool push(double dueMs)
    {
        const uint32_t w = writeIndex.load(std::memory_order_relaxed);
        const uint32_t next = (w + 1) % kSlots;
        if (next == readIndex.load(std::memory_order_acquire))
            return false;
        times[w] = dueMs;
        writeIndex.store(next, std::memory_order_release);
        return true;
    }

    /** Consumer. False when empty. */
    bool pop(double& dueMs)
    {
        const uint32_t r = readIndex.load(std::memory_order_relaxed);
        if (r == writeIndex.load(std::memory_order_acquire))
            return false;
        dueMs = times[r];
        readIndex.store((r + 1) % kSlots, std::memory_order_release);
        return true;
    }

    /** Consumer: forgets every waiting tick. */
    void clear() { readIndex.store(writeIndex.load(std::memory_order_acquire), std::memory_order_release); }

private:
    alignas(64) std::atomic<uint32_t> writeIndex{ 0 };
    alignas(64) std::atomic<uint32_t> readIndex{ 0 };
    double times[kSlots] = {};
};
} // namespace corvel::ui
