#include "corvel/session/Note.h"

#include <algorithm>
#include <cmath>

namespace corvel::notes
{
const NoteList emptyNotes;

bool sameNotes(const NoteList& a, const NoteList& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].start != b[i].start || a[i].len != b[i].len || a[i].semi != b[i].semi || a[i].vel != b[i].vel)
            return false;
    return true;
}

double lengthFor(const NoteList& list)
{
    double latestEnd = 0.0;
    for (const auto& n : list)
        latestEnd = std::max(latestEnd, n.start + n.len);

    // The small tolerance keeps a note ending a hair past a bar line (float noise from editing)
    // from doubling the loop.
    constexpr double kMaxBeats = 128.0;
    double length = 4.0;
    while (length < latestEnd - 1e-9 && length < kMaxBeats)
        length = std::min(length * 2.0, kMaxBeats);
    return length;
}

namespace
{
int pitchClass(int pitch) { return ((pitch % 12) + 12) % 12; }
} // namespace

bool keyRowStyle(int pitch)
{
    switch (pitchClass(pitch))
    {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

juce::String pitchLabel(int pitch)
{
    static const char* const kNames[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const int octave = (int) std::floor(pitch / 12.0);
    return juce::String(kNames[pitchClass(pitch)]) + juce::String(octave);
}

void scaleVelocities(NoteList& list, float factor)
{
    for (Note& n : list)
        n.vel = std::clamp(n.vel * factor, 0.0f, 1.0f);
}
} // namespace corvel::notes
