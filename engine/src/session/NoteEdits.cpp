#include "corvel/session/NoteEdits.h"

#include <algorithm>
#include <cmath>

namespace corvel::notes
{
namespace
{
bool valid(const NoteList& list, int index) { return index >= 0 && (size_t) index < list.size(); }

int countValid(const NoteList& list, const Selection& selection)
{
    return (int) std::count_if(selection.begin(), selection.end(), [&](int i) { return valid(list, i); });
}
} // namespace

bool moveSelected(NoteList& list, const Selection& selection, double timeOffset, int pitchOffset, double loopLength,
                  int lowestPitch, int highestPitch)
{
    // A selection of stale indices has nothing to move; saying it moved would mark an unchanged
    // part as edited.
    if (countValid(list, selection) == 0)
        return false;

    double earliest = loopLength, room = loopLength;
    int down = highestPitch - lowestPitch, up = highestPitch - lowestPitch;
    for (int i : selection)
    {
        if (! valid(list, i))
            continue;
        const auto& n = list[(size_t) i];
        earliest = std::min(earliest, n.start);
        room = std::min(room, std::max(0.0, loopLength - n.start - n.len));
        down = std::min(down, n.semi - lowestPitch);
        up = std::min(up, highestPitch - n.semi);
    }

    timeOffset = timeOffset < -earliest ? -earliest : std::min(timeOffset, room);
    pitchOffset = pitchOffset < -down ? -down : std::min(pitchOffset, up);
    if (std::abs(timeOffset) < 1e-12 && pitchOffset == 0)
        return false;

    for (int i : selection)
    {
        if (! valid(list, i))
            continue;
        list[(size_t) i].start += timeOffset;
        list[(size_t) i].semi += pitchOffset;
    }
    return true;
}

void resizeSelected(NoteList& list, const Selection& selection, double lengthChange, double gridStep, double loopLength)
{
    for (int i : selection)
    {
        if (! valid(list, i))
            continue;
        auto& n = list[(size_t) i];
        const double wanted = n.len + lengthChange;
        n.len = wanted < gridStep * 0.5 ? gridStep * 0.5 : std::min(wanted, std::max(gridStep, loopLength - n.start));
    }
}

bool duplicateSelected(NoteList& list, Selection& selection, double limit, double startCeiling)
{
    if (selection.empty())
        return false;

    double earliest = startCeiling, latestEnd = 0.0;
    for (int i : selection)
    {
        if (! valid(list, i))
            continue;
        earliest = std::min(earliest, list[(size_t) i].start);
        latestEnd = std::max(latestEnd, list[(size_t) i].start + list[(size_t) i].len);
    }

    const double room = limit - latestEnd;
    if (room <= 1e-9)
        return false;
    const double shift = std::min(room, latestEnd - earliest);

    Selection copies;
    for (int i : selection)
    {
        if (! valid(list, i))
            continue;
        Note copy = list[(size_t) i]; // by value: the append below may reallocate
        copy.start += shift;
        copies.insert((int) list.size());
        list.push_back(copy);
    }
    if (copies.empty())
        return false;
    selection = std::move(copies);
    return true;
}

bool deleteSelected(NoteList& list, Selection& selection)
{
    if (selection.empty())
        return false;
    // Highest first, so an erase never shifts an index still to be visited.
    for (auto it = selection.rbegin(); it != selection.rend(); ++it)
        if (valid(list, *it))
            list.erase(list.begin() + *it);
    selection.clear();
    return true;
}

void quantizeFrom(NoteList& list, const std::vector<QuantizeEntry>& entries, float strength, double gridStep,
                  double loopLength)
{
    const double s = strength >= 1.0f ? 1.0 : (strength > 0.0f ? (double) strength : 0.0); // NaN gives 0
    for (const auto& e : entries)
    {
        if (! valid(list, e.index))
            continue;
        auto& n = list[(size_t) e.index];
        // Without a usable grid there is nothing to snap to; dividing by it would give NaN starts.
        const double q = gridStep > 0.0 ? std::round(e.originalStart / gridStep) * gridStep : e.originalStart;
        const double target = e.originalStart + (q - e.originalStart) * s;
        n.start = target < 0.0 ? 0.0 : std::min(target, std::max(0.0, loopLength - n.len));
    }
}

void repeatRegion(NoteList& list, double regionStart, double regionLength, double limit)
{
    const size_t present = list.size();
    const double regionEnd = regionStart + regionLength;
    for (size_t i = 0; i < present; ++i)
    {
        const Note original = list[i];
        if (original.start < regionStart || original.start >= regionEnd)
            continue;
        Note copy = original;
        copy.start += regionLength;
        if (copy.start >= regionStart + limit)
            continue;
        const bool taken = std::any_of(list.begin(), list.end(), [&](const Note& n) {
            return n.semi == copy.semi && std::abs(n.start - copy.start) <= 1e-6;
        });
        if (! taken)
            list.push_back(copy);
    }
}
} // namespace corvel::notes
