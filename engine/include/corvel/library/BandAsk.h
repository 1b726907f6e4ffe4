#pragma once
// What the sample picker is asked for a whole band: the build's target and one request per strip
// (the crates' own record of a plan).

#include "corvel/library/Crates.h"

namespace corvel::library
{
/** A strip asks for at most this many style words, most important first. */
inline constexpr int kMaxSlotStyleTags = 3;

using BandAsk = SheetHead;
} // namespace corvel::library
