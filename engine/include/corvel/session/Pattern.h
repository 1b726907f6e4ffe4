#pragma once
// What a player plays. Once handed to the engine a pattern never changes: editors build a new
// one and swap the pointer, so the audio thread can read it without a lock.

#include "corvel/session/Note.h"

#include <memory>

namespace corvel
{
struct Pattern
{
    NoteList notes;
    double lengthBeats = 16.0;
};

using PatternPtr = std::shared_ptr<Pattern>;

/** Always through make_shared, so it can be swapped and released off the audio thread. */
PatternPtr makePattern(NoteList notes, double lengthBeats);
} // namespace corvel
