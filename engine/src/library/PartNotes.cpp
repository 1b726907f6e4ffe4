#include "corvel/library/PartNotes.h"

#include <algorithm>
#include <cmath>

namespace corvel::library
{
namespace
{
constexpr int kChordsInstrument = 13;

bool isPitched(int instrument) { return instrument >= 10 && instrument <= 17; }

/** Starts in ascending order with every NaN after all numbers: a model's list may hold any
    double, and std::sort needs a strict weak order. */
bool startsEarlier(const Note& a, const Note& b)
{
    if (std::isnan(a.start))
        return false;
    if (std::isnan(b.start))
        return true;
    return a.start < b.start;
}

void orderByStart(NoteList& notes) { std::stable_sort(notes.begin(), notes.end(), startsEarlier); }

bool together(double a, double b) { return std::fabs(a - b) < kStackWindowBeats; }

/** A chord sample already is a chord: stacking it would play a cluster, so each onset keeps its
    lowest note. */
NoteList lowestPerOnset(NoteList notes)
{
    orderByStart(notes);
    NoteList kept;
    for (const Note& note : notes)
    {
        if (! kept.empty() && together(note.start, kept.back().start))
        {
            if (note.semi < kept.back().semi)
                kept.back() = note;
            continue;
        }
        kept.push_back(note);
    }
    return kept;
}

int rootOffset(int keyRoot)
{
    if (keyRoot < 0 || keyRoot > 11)
        return 0;
    return keyRoot <= 6 ? keyRoot : keyRoot - 12;
}
} // namespace

int foldBars(int bars)
{
    if (bars > 7)
        return 8;
    if (bars >= 4)
        return 4;
    if (bars >= 2)
        return 2;
    return 1;
}

NoteList sanitisePart(const NoteList& notes, int instrument, int bars, int keyRoot)
{
    const double partBeats = foldBars(bars) * 4.0;
    const NoteList source = instrument == kChordsInstrument && notes.size() > 1 ? lowestPerOnset(notes) : notes;
    const int offset = rootOffset(keyRoot);

    NoteList result;
    result.reserve(std::min(source.size(), size_t(kMaxPartNotes)));
    for (const Note& in : source)
    {
        if (result.size() >= size_t(kMaxPartNotes))
            break;
        if (! (in.start >= 0.0 && in.start < partBeats)) // NaN fails both
            continue;
        Note out = in;
        if (std::isnan(in.len))
            out.len = 0.25;
        else
            out.len = std::clamp(in.len, kShortestNoteBeats, partBeats);
        out.semi = isPitched(instrument) ? ((in.semi % 12) + 12) % 12 + offset : 0;
        out.vel = std::isnan(in.vel) ? 0.8f : std::clamp(in.vel, 0.0f, 1.0f);
        result.push_back(out);
    }
    orderByStart(result);
    return result;
}

void strumStacks(NoteList& notes, double offsetBeats)
{
    if (notes.size() < 2 || ! (offsetBeats > 0.0))
        return;
    orderByStart(notes);
    for (size_t first = 0; first < notes.size();)
    {
        size_t end = first + 1;
        while (end < notes.size() && together(notes[end].start, notes[first].start))
            ++end;
        if (end - first > 1)
        {
            std::stable_sort(notes.begin() + long(first), notes.begin() + long(end),
                             [](const Note& a, const Note& b) { return a.semi < b.semi; });
            for (size_t k = 1; k < end - first; ++k)
            {
                Note& note = notes[first + k];
                const double shift = double(k) * offsetBeats;
                note.start += shift;
                note.len = std::max(note.len - shift, kShortestNoteBeats);
            }
        }
        first = end;
    }
}

bool hasStackedNotes(const NoteList& notes)
{
    std::vector<double> starts;
    starts.reserve(notes.size());
    for (const Note& note : notes)
        if (! std::isnan(note.start))
            starts.push_back(note.start);
    std::sort(starts.begin(), starts.end());
    for (size_t i = 1; i < starts.size(); ++i)
        if (together(starts[i], starts[i - 1]))
            return true;
    return false;
}
} // namespace corvel::library
