#include "corvel/platform/FutexSemaphore.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace corvel::platform
{
namespace
{
static_assert(sizeof(std::atomic<int32_t>) == sizeof(int32_t), "the futex word is a plain 32-bit integer");

int32_t* word(std::atomic<int32_t>& a) { return reinterpret_cast<int32_t*>(&a); }

void futexWait(std::atomic<int32_t>& a, int32_t expected)
{
    // Returns at once when the word no longer holds `expected`; a signal or a spurious return
    // only sends the caller round its loop again.
    syscall(SYS_futex, word(a), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void futexWake(std::atomic<int32_t>& a, int32_t count)
{
    syscall(SYS_futex, word(a), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}
} // namespace

int32_t FutexSemaphore::post(int32_t n)
{
    if (n <= 0)
        return 0;
    int32_t seen = permits.load(std::memory_order_relaxed);
    int32_t added = 0;
    do
    {
        added = std::min(n, cap - seen);
        if (added <= 0)
            return 0;
    } while (! permits.compare_exchange_weak(seen, seen + added, std::memory_order_seq_cst, std::memory_order_relaxed));
    // Paired with the sleeper's announcement in take(): either it sees the permits and stays up,
    // or this sees it and wakes it.
    if (sleepers.load(std::memory_order_seq_cst) > 0)
        futexWake(permits, added);
    return added;
}

bool FutexSemaphore::tryTake()
{
    int32_t seen = permits.load(std::memory_order_relaxed);
    while (seen > 0)
        if (permits.compare_exchange_weak(seen, seen - 1, std::memory_order_acquire, std::memory_order_relaxed))
            return true;
    return false;
}

void FutexSemaphore::take()
{
    while (! tryTake())
    {
        sleepers.fetch_add(1, std::memory_order_seq_cst);
        const int32_t seen = permits.load(std::memory_order_seq_cst);
        if (seen <= 0)
            futexWait(permits, seen);
        sleepers.fetch_sub(1, std::memory_order_relaxed);
    }
}
} // namespace corvel::platform
