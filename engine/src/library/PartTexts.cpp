#include "corvel/library/PartTexts.h"

#include <algorithm>

namespace corvel::library
{
namespace
{
constexpr double kStepBeats = 0.25;
constexpr double kTolerance = 0.000001; // a start a hair before a step line belongs to that step
constexpr float kAccent = 0.95f;
constexpr float kGhost = 0.55f;

bool startsInStep(const corvel::Note& n, int step)
{
    const double line = step * kStepBeats;
    return n.start >= line - kTolerance && n.start < line + kStepBeats - kTolerance;
}

int stepCount(int bars) { return 16 * std::max(1, bars); }
} // namespace

std::string formatDrumGrid(const std::vector<corvel::Note>& notes, int bars)
{
    std::string out;
    const int steps = stepCount(bars);
    for (int i = 0; i < steps; ++i)
    {
        float strongest = -1.0f;
        for (const corvel::Note& n : notes)
            if (startsInStep(n, i))
                strongest = std::max(strongest, n.vel);
        if (i > 0 && i % 16 == 0)
            out += '|';
        out += strongest < 0.0f ? '.' : strongest >= kAccent ? 'X' : strongest <= kGhost ? 'g' : 'x';
    }
    return out;
}

std::string formatNoteList(const std::vector<corvel::Note>& notes, int bars, int keyRoot)
{
    const int offset = keyRoot >= 0 && keyRoot <= 6 ? keyRoot : keyRoot >= 7 && keyRoot <= 11 ? keyRoot - 12 : 0;
    std::string out;
    const int steps = stepCount(bars);
    for (int i = 0; i < steps; ++i)
    {
        if (i > 0)
            out += i % 16 == 0 ? " | " : " ";
        std::string cell;
        float strongest = -1.0f;
        for (const corvel::Note& n : notes)
            if (startsInStep(n, i))
            {
                cell += (cell.empty() ? "" : "+") + std::to_string(n.semi - offset);
                strongest = std::max(strongest, n.vel);
            }
        if (! cell.empty())
        {
            out += cell;
            if (strongest >= kAccent)
                out += '!';
            else if (strongest <= kGhost)
                out += '~';
            continue;
        }
        const double line = i * kStepBeats;
        const bool held = std::any_of(notes.begin(), notes.end(), [line](const corvel::Note& n) {
            return n.start < line - kTolerance && n.start + n.len > line + kTolerance;
        });
        out += held ? '-' : '.';
    }
    return out;
}
} // namespace corvel::library
