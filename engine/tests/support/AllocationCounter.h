#pragma once
// Proves that a stretch of code touches the heap not at all. The library that carries this
// replaces malloc, free and the global operator new and delete for the whole test binary, so
// only the tests that need it link it (never a sanitizer build, whose runtime owns malloc).
// Nothing is counted unless a CountAllocations scope is alive on the calling thread. With
// CORVEL_TRAP_ALLOCATIONS set, each counted call stops in the debugger (SIGTRAP) to show its stack.

#include <cstdint>

namespace corvel::test
{
/** Counts the heap allocations and frees made on this thread while it is alive. Scopes nest;
    an inner scope's counts are not added to the outer one. */
class CountAllocations
{
public:
    CountAllocations();
    ~CountAllocations();

    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;

    int64_t allocations() const;
    int64_t frees() const;

    /** Pauses counting for a stretch inside the scope (for work the test itself does). */
    void pause();
    void resume();

private:
    bool wasCounting;
    bool wasScoped;
    int64_t savedAllocations;
    int64_t savedFrees;
};

/** Counts the heap allocations and frees made, while it is alive, on every thread that has no
    CountAllocations scope of its own: the engine's worker threads, say. One at a time. */
class CountAllocationsElsewhere
{
public:
    CountAllocationsElsewhere();
    ~CountAllocationsElsewhere();

    CountAllocationsElsewhere(const CountAllocationsElsewhere&) = delete;
    CountAllocationsElsewhere& operator=(const CountAllocationsElsewhere&) = delete;

    int64_t allocations() const;
    int64_t frees() const;
};
} // namespace corvel::test
