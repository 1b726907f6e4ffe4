#pragma once
// The audio thread's side of the hand-over rings: taking new objects in and sending replaced
// ones back. An object is freed on the audio thread only when its return ring is full.

#include "corvel/audio/HandoffQueue.h"
#include "corvel/audio/PlayerState.h"

#include <utility>

namespace corvel
{
/** Sends `item` back through `ring` and leaves `item` empty; frees it here when the ring is full. */
template <typename T, std::size_t N>
void giveBack(HandoffQueue<T, N>& ring, T& item)
{
    if (item != nullptr && ! ring.push(std::move(item)))
        item = T();
}

/** Takes every waiting object from `in`: the newest becomes `current`, and each one it replaces is
    kept in `previous`, or sent back through `out` when `previous` is already held. Stops, leaving
    the rest waiting, while both are held and `out` is full. True when `current` changed. */
template <typename T, std::size_t In, std::size_t Out>
bool pickUpNewest(HandoffQueue<T, In>& in, HandoffQueue<T, Out>& out, T& current, T& previous)
{
    bool changed = false;
    for (;;)
    {
        if (current != nullptr && previous != nullptr && out.full())
            break;
        T next;
        if (! in.pop(next))
            break;
        T replaced = std::move(current);
        current = std::move(next);
        changed = true;
        if (replaced == nullptr)
            continue;
        if (previous == nullptr)
            previous = std::move(replaced);
        else
            out.push(std::move(replaced)); // room was checked above
    }
    return changed;
}

/** New slice sets for a player's voice: whatever waits in the give-back slot leaves first, then
    each waiting set becomes current and the one it replaces goes back. */
void pickUpSlices(PlayerState& player, SliceSetPtr& current, SliceSetPtr& giveBackSlot);
} // namespace corvel
