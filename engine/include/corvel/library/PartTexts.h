#pragma once
// Parts as one line of text for the prompts that show a model what is already written: a drum
// lane (one character a sixteenth step) or a note list (one cell of pitches a step).

#include "corvel/session/Note.h"

#include <string>

namespace corvel::library
{
/** "X...x...|g..." : X at velocity 0.95 or more, g at 0.55 or less, x between, "|" between
    bars. Bars below 1 count as 1. */
std::string formatDrumGrid(const NoteList& notes, int bars);

/** "0! - 3 . 5+12~ | ...": pitches relative to the key root taken nearest C (no key for a root
    outside 0..11), "+" within a step, "!" or "~" for the strongest velocity, "-" while an
    earlier note sounds, "." for silence. */
std::string formatNoteList(const NoteList& notes, int bars, int keyRoot);
} // namespace corvel::library
