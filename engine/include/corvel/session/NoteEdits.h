#pragma once
// The edits the note editors apply to a selection of a note list they own. A selected index
// that is negative or past the end is skipped by every edit.

#include "corvel/session/Note.h"

#include <set>
#include <vector>

namespace corvel::notes
{
using Selection = std::set<int>;

/** The start a note had when a quantize gesture began; every pass starts from it again. */
struct QuantizeEntry
{
    int index = 0;
    double originalStart = 0.0;
};

/** Moves the selection as one block, stopping at the loop edges and the pitch range instead of
    squeezing it. True when something moved. */
bool moveSelected(NoteList& list, const Selection& selection, double timeOffset, int pitchOffset, double loopLength,
                  int lowestPitch, int highestPitch);

/** Changes every selected length, keeping at least half a grid step and at most the loop end
    (or one grid step for a note starting within a step of the end). */
void resizeSelected(NoteList& list, const Selection& selection, double lengthChange, double gridStep,
                    double loopLength);

/** Appends copies right after the selection and selects only them. `limit` is the longest the
    pattern may grow to; `startCeiling` is normally the current loop length. */
bool duplicateSelected(NoteList& list, Selection& selection, double limit, double startCeiling);

/** Erases the selected notes and clears the selection; true when the selection was not empty. */
bool deleteSelected(NoteList& list, Selection& selection);

/** Moves each remembered note toward the grid by `strength` (cut to 0..1). */
void quantizeFrom(NoteList& list, const std::vector<QuantizeEntry>& entries, float strength, double gridStep,
                  double loopLength);

/** Copies the notes of the region once, one region length later, up to region start + limit,
    skipping copies that would land on a note of the same pitch. Used when a loop grows. */
void repeatRegion(NoteList& list, double regionStart, double regionLength, double limit);
} // namespace corvel::notes
