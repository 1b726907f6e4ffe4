#pragma once
// What the sample picker is asked for a whole band: the build's target and one request per strip.

#include "corvel/library/Brief.h"
#include "corvel/library/Picks.h"
#include "corvel/library/SongSheet.h"

#include <array>

namespace corvel::library
{
/** A strip asks for at most this many style words, most important first. */
inline constexpr int kMaxSlotStyleTags = 3;

struct BandAsk
{
    Target target;
    std::array<SlotAsk, kCreateStrips> slots {};
};
} // namespace corvel::library
