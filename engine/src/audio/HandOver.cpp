#include "corvel/audio/HandOver.h"

namespace corvel
{
void pickUpSlices(PlayerState& player, SliceSetPtr& current, SliceSetPtr& giveBackSlot)
{
    giveBack(player.slicesOut, giveBackSlot);
    SliceSetPtr next;
    while (giveBackSlot == nullptr && player.slicesIn.pop(next))
    {
        giveBackSlot = std::move(current);
        current = std::move(next);
        giveBack(player.slicesOut, giveBackSlot);
    }
}
} // namespace corvel
