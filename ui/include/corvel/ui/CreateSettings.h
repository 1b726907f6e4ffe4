#pragma once
// The musician's CREATE settings as the build reads them. Plain data, so the producer's readers
// and the song sheet can take it without the user interface.

#include "corvel/library/SongSheet.h"

namespace corvel::ui
{
struct CreateSettings
{
    bool song = false;                           // a song is asked for rather than a loop
    library::SectionSwitches sections {};        // the section kinds the musician lit, index = kind
    library::PinnedEnergies energies {};         // index = kind; 0 or less = not pinned
};
} // namespace corvel::ui
