#pragma once
// A counting semaphore on one Linux futex word: waiters sleep in the kernel, and `post` hands
// out permits and wakes that many sleepers with a single system call, with no lock and no
// allocation, so the audio thread may post within a block.

#include <atomic>
#include <cstdint>

namespace corvel::platform
{
class FutexSemaphore
{
public:
    /** Permits beyond `limit` are not handed out, so posts nobody takes cannot pile up. */
    explicit FutexSemaphore(int32_t limit) : cap(limit > 0 ? limit : 1) {}
    FutexSemaphore(const FutexSemaphore&) = delete;
    FutexSemaphore& operator=(const FutexSemaphore&) = delete;

    /** Any thread: up to `n` more permits (never above the limit); wakes as many sleepers as
        permits were added, in one system call, and none when nobody sleeps. Returns the
        permits added. */
    int32_t post(int32_t n);

    /** Takes a permit when one is there; never sleeps. */
    bool tryTake();

    /** Takes a permit, sleeping in the kernel until one is posted. */
    void take();

    /** Permits posted and not yet taken. */
    int32_t available() const { return permits.load(std::memory_order_relaxed); }

private:
    const int32_t cap;
    std::atomic<int32_t> permits{ 0 }; // the futex word
    std::atomic<int32_t> sleepers{ 0 };
};
} // namespace corvel::platform
