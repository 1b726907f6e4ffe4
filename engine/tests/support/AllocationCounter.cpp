#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace
{
// Initial-exec TLS lives in the executable's own block, so reading it never allocates, which
// matters inside malloc itself.
struct ThreadCounts
{
    bool counting;
    bool scoped; // a CountAllocations scope is alive here, counting or paused
    bool trap;   // stop in the debugger at each counted call
    int64_t allocations;
    int64_t frees;
};
__attribute__((tls_model("initial-exec"))) thread_local ThreadCounts counts{ false, false, false, 0, 0 };

std::atomic<bool> countElsewhere{ false };
std::atomic<int64_t> elsewhereAllocations{ 0 };
std::atomic<int64_t> elsewhereFrees{ 0 };

inline bool countedElsewhere() { return ! counts.scoped && countElsewhere.load(std::memory_order_relaxed); }

inline void noteAllocation()
{
    if (! counts.counting)
    {
        if (countedElsewhere())
            elsewhereAllocations.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    ++counts.allocations;
    if (counts.trap)
        std::raise(SIGTRAP);
}

inline void noteFree(void* p)
{
    if (p != nullptr && ! counts.counting && countedElsewhere())
        elsewhereFrees.fetch_add(1, std::memory_order_relaxed);
    if (p == nullptr || ! counts.counting)
        return;
    ++counts.frees;
    if (counts.trap)
        std::raise(SIGTRAP);
}
} // namespace

// glibc's own allocator stays underneath; these only watch the calls go by.
#ifndef CORVEL_NO_MALLOC_HOOKS
extern "C"
{
    void* __libc_malloc(size_t);
    void __libc_free(void*);
    void* __libc_calloc(size_t, size_t);
    void* __libc_realloc(void*, size_t);
    void* __libc_memalign(size_t, size_t);

    void* malloc(size_t size)
    {
        noteAllocation();
        return __libc_malloc(size);
    }

    void free(void* p)
    {
        noteFree(p);
        __libc_free(p);
    }

    void* calloc(size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc(count, size);
    }

    void* realloc(void* p, size_t size)
    {
        // Growing or shrinking a block is both a free and an allocation for the audio path.
        if (size != 0)
            noteAllocation();
        noteFree(p);
        return __libc_realloc(p, size);
    }

    void* memalign(size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    void* aligned_alloc(size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign(alignment, size);
    }

    int posix_memalign(void** out, size_t alignment, size_t size)
    {
        if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
            return EINVAL;
        noteAllocation();
        void* p = __libc_memalign(alignment, size);
        if (p == nullptr)
            return ENOMEM;
        *out = p;
        return 0;
    }
}
#endif

namespace
{
void* allocateOrDie(std::size_t size)
{
    void* p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
    {
        std::fputs("allocation counter: out of memory\n", stderr);
        std::abort();
    }
    return p;
}

void* allocateAlignedOrDie(std::size_t size, std::align_val_t alignment)
{
    void* p = nullptr;
    if (posix_memalign(&p, static_cast<std::size_t>(alignment), size == 0 ? 1 : size) != 0)
    {
        std::fputs("allocation counter: out of memory\n", stderr);
        std::abort();
    }
    return p;
}
} // namespace

// The operators go through malloc and free, so each use is counted exactly once.
void* operator new(std::size_t size) { return allocateOrDie(size); }
void* operator new[](std::size_t size) { return allocateOrDie(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size == 0 ? 1 : size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocateAlignedOrDie(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocateAlignedOrDie(size, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace corvel::test
{
CountAllocations::CountAllocations()
    : wasCounting(counts.counting), wasScoped(counts.scoped), savedAllocations(counts.allocations),
      savedFrees(counts.frees)
{
    counts.scoped = true;
    counts.allocations = 0;
    counts.frees = 0;
    counts.trap = std::getenv("CORVEL_TRAP_ALLOCATIONS") != nullptr;
    counts.counting = true;
}

CountAllocations::~CountAllocations()
{
    counts.counting = wasCounting;
    counts.scoped = wasScoped;
    counts.allocations = savedAllocations;
    counts.frees = savedFrees;
}

int64_t CountAllocations::allocations() const { return counts.allocations; }
int64_t CountAllocations::frees() const { return counts.frees; }
void CountAllocations::pause() { counts.counting = false; }
void CountAllocations::resume() { counts.counting = true; }

CountAllocationsElsewhere::CountAllocationsElsewhere()
{
    elsewhereAllocations = 0;
    elsewhereFrees = 0;
    countElsewhere = true;
}

CountAllocationsElsewhere::~CountAllocationsElsewhere() { countElsewhere = false; }
int64_t CountAllocationsElsewhere::allocations() const { return elsewhereAllocations.load(); }
int64_t CountAllocationsElsewhere::frees() const { return elsewhereFrees.load(); }
} // namespace corvel::test
