#pragma once
// A part's notes as one line of text on sixteen steps per bar, for the prompts that show the
// model parts that already exist: a drum grid of hits, or a melodic note list of pitches counted
// from the key root. Plain ASCII, no line feed.

#include "corvel/session/Note.h"

#include <string>
#include <vector>

namespace corvel::library
{
/** One character per step ("X" accent, "x" hit, "g" ghost, "." none), "|" between bars. */
std::string formatDrumGrid(const std::vector<corvel::Note>& notes, int bars);

/** One cell per step: the pitches starting there ("0", "-3+4") with "!" or "~" for loud or
    soft, "-" while an earlier note still sounds, "." otherwise; " | " between bars. A key root
    of 0 to 11 counts pitches from it in the octave nearest C; anything else shows them raw. */
std::string formatNoteList(const std::vector<corvel::Note>& notes, int bars, int keyRoot);
} // namespace corvel::library
