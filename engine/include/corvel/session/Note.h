#pragma once
// The note and the note list every part of the session is made of.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace corvel
{
/** One note. Times are in beats: 0.25 is a sixteenth step, four beats are a bar. */
struct Note
{
    double start = 0.0;
    double len = 0.0;
    std::int32_t semi = 0; // semitone, or the slice number when the player plays slices
    float vel = 0.0f;      // 0..1
};

/** Notes in insertion order; editors address them by index, so nothing keeps it sorted. */
using NoteList = std::vector<Note>;

namespace notes
{
/** Shared empty list for editors that must show a list but have none of the player's. */
extern const NoteList emptyNotes;

/** Same count and, index by index, exactly equal fields (no tolerance). */
bool sameNotes(const NoteList& a, const NoteList& b);

/** Loop length in beats: the latest note end rounded up through 4, 8, 16, 32, 64 and 128. */
double lengthFor(const NoteList& list);

/** True when the pitch is a black key (negative pitches fold correctly). */
bool keyRowStyle(int pitch);

/** "C5" for 60, "B-1" for -1. */
juce::String pitchLabel(int pitch);

/** Every velocity times the factor, cut to 0..1 (a section's energy sets how loud it plays). */
void scaleVelocities(NoteList& list, float factor);
} // namespace notes
} // namespace corvel
