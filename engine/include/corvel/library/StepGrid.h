#pragma once
// The step grids the model writes parts in: one step per sixteenth, sixteen steps a bar. A drum
// lane is a line of characters ("x...x...x...x..."), a pitched line sixteen tokens a bar
// ("0 . 12 . 0 . 12 ."). The notes come back relative: drum hits at pitch 0, pitched notes in
// semitones from the key root; placing them on a sample is the caller's work.

#include "corvel/session/Note.h"

#include <string_view>

namespace corvel::library
{
struct GridPart
{
    NoteList notes;  // in step order
    int bars = 0;    // steps / 16 rounded up; 0 for no steps
    bool ok = false; // every step understood, whole bars, and 1, 2, 4 or 8 of them
};

/** "X" accent, "x" hit, "g" ghost; "-", "." and "_" rest; blanks and "|" take no step. Any other
    character is a rest step that makes the grid not well formed. */
GridPart parseDrumGrid(std::string_view text);

/** Tokens split at blanks and "|": "." rest, "-" hold, else notes such as "7", "0!", "12~",
    "0+7+10" or "0:m7". With voiceChords a chord token plays every interval, else its root. */
GridPart parseMelodicGrid(std::string_view text, bool voiceChords);
} // namespace corvel::library
