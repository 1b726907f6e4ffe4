#include "corvel/render/MidiRoll.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace corvel
{
namespace
{
constexpr double kShortestBeats = 1.0 / 32.0;
constexpr int kDrumFamilies = 4; // families 0..3 are drums
constexpr int kMiddleC = 60;
constexpr int kFirstSliceNote = 36;
// A delta time is at most four bytes of seven bits; a loop longer than that cannot be written.
constexpr double kMaxTicks = double(0x0FFFFFFF);

/** Semitones from the key the part was written in to the current key, the nearer way round. */
int keyShift(const SessionData& s)
{
    const int64_t written = s.writtenRoot >= 0 ? s.writtenRoot : s.root;
    int t = int((int64_t(s.root) - written) % 12);
    if (t > 6)
        t -= 12;
    if (t < -6)
        t += 12;
    return t;
}

int baseNote(const SessionData& s, const PlayerSettings& p)
{
    if (p.mode == 2)
        return kFirstSliceNote; // semi holds the slice number
    if (p.family < kDrumFamilies)
        return kMiddleC;
    return kMiddleC + keyShift(s);
}

int velocityOf(float vel)
{
    const float v = vel * 127.0f;
    if (! (v > 0.0f))
        return 1; // also NaN
    return (int) std::clamp<long>(std::lroundf(std::min(v, 127.0f)), 1, 127);
}

MidiRoll failed(MidiRoll roll, const char* text)
{
    roll.events.clear();
    roll.ok = false;
    roll.error = text;
    return roll;
}
} // namespace

int ticksOfBeats(double beats)
{
    const double ticks = beats * kMidiTicksPerQuarter;
    if (! (ticks > 0.0))
        return 0;
    return juce::roundToInt(std::min(ticks, kMaxTicks));
}

MidiRoll renderMidiRoll(const SessionData& snapshot, int player)
{
    MidiRoll roll;
    roll.bpm = snapshot.bpm > 0.0 ? snapshot.bpm : 124.0;
    if (player < 0 || player >= (int) snapshot.players.size())
        return failed(roll, "no such player");
    const PlayerSettings& p = snapshot.players[(size_t) player];
    if (p.notes.empty())
        return failed(roll, "nothing written in the roll");

    const double length = p.patternLengthBeats();
    const double loopStart = p.seqLengthBarsX100 > 0 ? std::max(0, p.loopStartBarsX100) / 100.0 * 4.0 : 0.0;
    if (length * kMidiTicksPerQuarter > kMaxTicks)
        return failed(roll, "that loop is too long to write");
    roll.bars = length / 4.0;

    const int base = baseNote(snapshot, p);
    for (const Note& n : p.notes)
    {
        const double d = n.start - loopStart;
        if (! std::isfinite(d) || d < 0.0 || d >= length)
            continue;
        const double len = std::isfinite(n.len) ? n.len : 0.0;
        MidiRoll::Event e;
        e.start = d;
        // Lengthened to the shortest note, but never past the loop end.
        e.length = std::min(std::max(len, kShortestBeats), length - d);
        e.note = (int) std::clamp<int64_t>(int64_t(base) + n.semi, 0, 127);
        e.velocity = velocityOf(n.vel);
        roll.events.push_back(e);
    }
    if (roll.events.empty())
        return failed(roll, "no notes inside the loop");

    std::stable_sort(roll.events.begin(), roll.events.end(),
                     [](const MidiRoll::Event& a, const MidiRoll::Event& b) { return a.start < b.start; });
    roll.ok = true;
    return roll;
}
} // namespace corvel
