#pragma once
// The eight families the eighteen instruments fall into. A CREATE slot, a saved player and the
// instrument menu can name a family instead of one instrument; its position is what they store.

#include <cstdint>
#include <iterator>

namespace corvel::library
{
struct InstrumentFamily
{
    const char* name;
    int32_t first; // first and last instrument index, both included
    int32_t last;
    int32_t defaultInstrument; // stands for the family when one instrument is needed
};

inline constexpr InstrumentFamily kFamilies[] = {
    { "Drums-Bass", 0, 1, 0 }, { "Drums-Mid", 2, 4, 2 },  { "Drums-High", 5, 7, 5 },  { "Drums-Others", 8, 9, 8 },
    { "Bass", 10, 11, 11 },    { "Harmony", 12, 13, 12 }, { "Melodies", 14, 15, 14 }, { "Others", 16, 17, 16 },
};
inline constexpr int kFamilyCount = int(std::size(kFamilies));
inline constexpr int kFirstMelodicFamily = 4; // families before it are the drum families

/** The family holding an instrument, or -1. */
int familyOf(int instrument);
} // namespace corvel::library
