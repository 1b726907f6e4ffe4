#pragma once
// The tempo of a loop that nothing names: neither its library row nor its file name. A loop is
// taken to be a whole number of four-beat bars long (1, 2, 4, 8 or 16), at a tempo a groove is
// played at; of the counts that give one, the tempo nearest the master's wins. A loop that fits
// none plays at the master tempo. There is no beat tracking: this is the least that keeps a
// loop on the bar.

namespace corvel
{
struct LoopTempo
{
    double bpm = 0.0;
    int bars = 0; // 0: no count fitted, `bpm` is the master tempo
};

inline constexpr double kLoopTempoLowest = 70.0;
inline constexpr double kLoopTempoHighest = 180.0;

/** For a whole sample `seconds` long; a length that is no number, or not above zero, gets the
    master tempo. On a tie the fewer bars win. */
LoopTempo loopTempoFromLength(double seconds, double masterBpm);
} // namespace corvel
