#include "corvel/midi/MapEventRing.h"

namespace corvel::ui
{
namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;
}

void MapEventRing::push(const MidiMap::Event& e)
{
    const uint64_t n = written.load(kRelaxed);
    Slot& s = slots[n % kSlots];
    s.sequence.store(2 * n + 1, kRelaxed);
    std::atomic_thread_fence(std::memory_order_release);
    s.device.store(e.device, kRelaxed);
    s.channel.store(e.channel, kRelaxed);
    s.type.store(e.type, kRelaxed);
    s.number.store(e.number, kRelaxed);
    s.value.store(e.value, kRelaxed);
    s.release.store(e.release, kRelaxed);
    s.sequence.store(2 * n + 2, std::memory_order_release);
    written.store(n + 1, std::memory_order_release);
}

bool MapEventRing::pop(MidiMap::Event& out)
{
    for (;;)
    {
        const uint64_t w = written.load(std::memory_order_acquire);
        if (nextToRead >= w)
            return false;
        if (w - nextToRead > kKept)
            nextToRead = w - kKept; // fallen behind: the oldest are gone

        const uint64_t n = nextToRead;
        const Slot& s = slots[n % kSlots];
        const uint64_t before = s.sequence.load(std::memory_order_acquire);
        MidiMap::Event e;
        e.device = s.device.load(kRelaxed);
        e.channel = s.channel.load(kRelaxed);
        e.type = s.type.load(kRelaxed);
        e.number = s.number.load(kRelaxed);
        e.value = s.value.load(kRelaxed);
        e.release = s.release.load(kRelaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        const uint64_t after = s.sequence.load(kRelaxed);
        if (before == 2 * n + 2 && after == before)
        {
            out = e;
            nextToRead = n + 1;
            return true;
        }
        // The producer lapped this slot while it was read. The sequence says which event it
        // holds now; the 255 before that one are whole or being overwritten next.
        const uint64_t seen = after != 2 * n + 2 ? after : before;
        const uint64_t newest = (seen - 1) / 2;
        if (newest + 1 > n + kKept)
            nextToRead = newest + 1 - kKept;
        else
            nextToRead = n + 1; // cannot happen with one producer; never spin on it
    }
}
} // namespace corvel::ui
