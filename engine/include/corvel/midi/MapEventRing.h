#pragma once
// Incoming controller messages on their way to the MIDI-learn layer: one producer (the MIDI
// input thread), one consumer (the message thread), no lock. The producer never waits: when
// the consumer falls behind, the oldest events are overwritten, so the ring always offers the
// 255 newest. Each slot carries a sequence number that says which event it holds and whether
// it is being written, so the consumer never takes an event that changed while it read it.

#include "corvel/midi/MidiMap.h"

#include <atomic>
#include <cstdint>

namespace corvel::ui
{
class MapEventRing
{
public:
    static constexpr uint64_t kSlots = 256;
    static constexpr uint64_t kKept = kSlots - 1;

    MapEventRing() = default;
    MapEventRing(const MapEventRing&) = delete;
    MapEventRing& operator=(const MapEventRing&) = delete;

    /** The producer thread only. */
    void push(const MidiMap::Event& e);

    /** The consumer thread only. False when no event is waiting. */
    bool pop(MidiMap::Event& out);

private:
    struct Slot
    {
        // Event n is written as 2n + 1 while it is being stored and 2n + 2 once it is whole.
        std::atomic<uint64_t> sequence{ 0 };
        std::atomic<int32_t> device{ 0 }, channel{ 0 }, type{ 0 }, number{ 0 }, value{ 0 };
        std::atomic<bool> release{ false };
    };

    alignas(64) std::atomic<uint64_t> written{ 0 }; // events pushed so far
    alignas(64) uint64_t nextToRead = 0;            // consumer only
    Slot slots[kSlots];
};
} // namespace corvel::ui
