#pragma once
// The musician's set-up of the next CREATE: which of the shown bank's eight strips take part and
// how, loop or song, the song's section kinds and pinned energies, the number of fills, and
// whether the project's tempo and key stay. Plain data beside the producer that reads it, so the
// producer's readers and the song sheet can take it without the user interface.

#include "corvel/library/SongSheet.h"

#include <array>
#include <string>

namespace corvel::ui
{
namespace CreateMode
{
enum : int
{
    Ai = 0,   // the producer plans the strip and writes its part
    Midi = 1, // the strip keeps its sample; the producer writes only its part
    Rnd = 2,  // a random sample of the slot's choice, no model call
};
}

struct CreateSettings
{
    struct Slot
    {
        bool on = true; // off: the strip is left untouched
        int mode = CreateMode::Ai;
        int family = -1;            // of kFamilies, -1 none
        int instrument = -1;        // 0..17, -1 none
        std::string userInstrument; // the musician's own instrument chosen with `instrument`
        bool anyInstrument = false; // "RANDOM — any instrument in the library" on an Rnd slot
    };

    std::array<Slot, library::kCreateStrips> slots{};
    bool keepBpm = true;
    bool keepKey = true;
    bool song = false;                                                          // a song rather than a loop
    library::SectionSwitches sections{ false, true, true, true, false, false }; // index = kind
    library::PinnedEnergies energies{};                                         // index = kind; 0 = not pinned
    int fills = 3;                                                              // 1..6

    /** Both keeps on, a loop, and every slot on in AI mode with nothing chosen; the song's
        sections, energies, fills and user instruments do not count. */
    bool isDefault() const;
};
} // namespace corvel::ui
