#pragma once
// The clean-up every note list read from a model goes through before a player gets it: notes
// inside the part, pitches folded into one octave above the key root, at most one note per onset
// on a chord-sample strip, and a cap on the count.

#include "corvel/session/Note.h"

namespace corvel::library
{
/** Two notes whose starts differ by less than this sound together. */
inline constexpr double kStackWindowBeats = 1.0 / 64.0;
/** No note comes out shorter than a thirty-second. */
inline constexpr double kShortestNoteBeats = 1.0 / 32.0;
/** How far apart a strummed chord's notes start, lowest first. */
inline constexpr double kStrumOffsetBeats = 0.035;
inline constexpr int kMaxPartNotes = 256;

/** The nearest allowed part length at or below the count: 8, 4, 2 or 1 bars. */
int foldBars(int bars);

/** The notes made safe to play on the instrument: starts inside the folded bar count, lengths
    of at least a thirty-second and at most the part, velocities in 0..1, pitched notes folded to
    the twelve semitones from the key root's offset (drum notes at 0), ordered by start. A key root
    outside 0..11 means none. */
NoteList sanitisePart(const NoteList& notes, int instrument, int bars, int keyRoot);

/** Rolls every stack (notes starting within the stack window) from its lowest note up: the k-th
    note starts k times the offset later and is as much shorter, never below a thirty-second. */
void strumStacks(NoteList& notes, double offsetBeats);

/** True when any two notes start within the stack window of each other. */
bool hasStackedNotes(const NoteList& notes);
} // namespace corvel::library
