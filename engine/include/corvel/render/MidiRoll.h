#pragma once
// A player's roll as timed MIDI notes, one loop long, moved to the current key.

#include "corvel/session/SessionData.h"

#include <string>
#include <vector>

namespace corvel
{
struct MidiRoll
{
    struct Event
    {
        double start = 0.0;  // beats from the loop start, 0 <= start < loop length
        double length = 0.0; // beats, > 0, start + length <= loop length
        int note = 60;       // 0..127
        int velocity = 100;  // 1..127
    };

    std::vector<Event> events; // ascending start
    double bars = 0.0;         // four beats a bar
    double bpm = 124.0;
    bool ok = false;
    std::string error;
};

constexpr int kMidiTicksPerQuarter = 960;

/** Beats as file ticks, rounded half to even and kept inside what a delta time can hold. */
int ticksOfBeats(double beats);

/** The notes of `player` inside its roll loop, mapped to MIDI note numbers. */
MidiRoll renderMidiRoll(const SessionData& snapshot, int player);
} // namespace corvel
