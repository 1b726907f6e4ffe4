#pragma once
// The note object {"start", "len", "semi", "vel"} shared by sessions and scene cells.

#include "corvel/session/Note.h"

#include <juce_core/juce_core.h>

namespace corvel::project
{
/** An array of note objects, in list order. */
juce::var notesToJson(const NoteList& notes);

/** Appends every element of `array` as a note (missing keys: 0, 0.25, 0, 0.8); nothing when
    `array` is not an array. */
void appendNotesFromJson(const juce::var& array, NoteList& notes);
} // namespace corvel::project
