#include "corvel/library/PartTexts.h"

#include <algorithm>

namespace corvel::library
{
namespace
{
constexpr double kStep = 0.25;
constexpr double kTolerance = 0.000001; // a start a hair before a step line belongs to that step
constexpr float kAccent = 0.95f;
constexpr float kGhost = 0.55f;

bool startsIn(const Note& note, int step)
{
    const double line = step * kStep;
    return note.start >= line - kTolerance && note.start < line + kStep - kTolerance;
}

/** The strongest velocity of the notes that start in the step, or -1. */
float strongestIn(const NoteList& notes, int step)
{
    float strongest = -1.0f;
    for (const Note& note : notes)
        if (startsIn(note, step))
            strongest = std::max(strongest, note.vel);
    return strongest;
}
} // namespace

std::string formatDrumGrid(const NoteList& notes, int bars)
{
    const int steps = 16 * std::max(bars, 1);
    std::string out;
    out.reserve(size_t(steps + steps / 16));
    for (int step = 0; step < steps; ++step)
    {
        if (step > 0 && step % 16 == 0)
            out += '|';
        const float v = strongestIn(notes, step);
        out += v < 0.0f ? '.' : v >= kAccent ? 'X' : v <= kGhost ? 'g' : 'x';
    }
    return out;
}

std::string formatNoteList(const NoteList& notes, int bars, int keyRoot)
{
    const int offset = keyRoot >= 0 && keyRoot <= 6 ? keyRoot : keyRoot >= 7 && keyRoot <= 11 ? keyRoot - 12 : 0;
    const int steps = 16 * std::max(bars, 1);
    std::string out;
    for (int step = 0; step < steps; ++step)
    {
        if (step > 0)
            out += step % 16 == 0 ? " | " : " ";
        std::string cell;
        float strongest = -1.0f;
        for (const Note& note : notes)
            if (startsIn(note, step))
            {
                if (!cell.empty())
                    cell += '+';
                cell += std::to_string(note.semi - offset);
                strongest = std::max(strongest, note.vel);
            }
        if (strongest >= 0.0f)
        {
            if (strongest >= kAccent)
                cell += '!';
            else if (strongest <= kGhost)
                cell += '~';
        }
        else
        {
            const double line = step * kStep;
            const bool held = std::any_of(notes.begin(), notes.end(), [line](const Note& note) {
                return note.start < line - kTolerance && note.start + note.len > line + kTolerance;
            });
            cell = held ? "-" : ".";
        }
        out += cell;
    }
    return out;
}
} // namespace corvel::library
