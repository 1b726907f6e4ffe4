#pragma once
// The musician's CREATE settings as the build reads them. Plain data, so the producer's readers
// and the song sheet can take it without the user interface.

#include "corvel/library/SongSheet.h"

#include <array>
#include <string>

namespace corvel::ui
{
/** How a lit CREATE slot is built. */
enum class CreateMode : int
{
    Ai = 0,   // the producer plans the strip and writes its part
    Midi = 1, // the strip keeps its sample; the producer writes only its part
    Rnd = 2,  // a random sample of the library, no model call
};

struct CreateSettings
{
    struct Slot
    {
        bool on = true;               // false: the strip is left untouched
        CreateMode mode = CreateMode::Ai;
        int family = -1;              // a family the musician chose, -1 none
        int instrument = -1;          // one of the eighteen instruments, -1 none
        std::string userInstrument;   // the musician's own instrument chosen with it, or empty
        bool anyInstrument = false;   // RND over the whole library
    };

    std::array<Slot, library::kCreateStrips> slots {};
    bool keepBpm = true;                         // the build keeps the project tempo
    bool keepKey = true;                         // the build keeps the project key
    bool song = false;                           // a song is asked for rather than a loop
    library::SectionSwitches sections { false, true, true, true, false, false }; // the section kinds the musician lit, index = kind
    library::PinnedEnergies energies {};         // index = kind; 0 or less = not pinned
    int fills = 3;                               // one-bar fills written for the song's seams, 1..6
};
} // namespace corvel::ui
