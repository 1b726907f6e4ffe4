#pragma once
// Where a running player is in its pattern. Once per block the cursor lists the notes that start
// inside the block and the note ends that fall due, against the transport's tempo map, with the
// pattern looped from the beat the player started on. A fill pattern can take over whole bars.
// Audio thread only; patterns arrive through the player's rings and are never changed.

#include "corvel/session/Pattern.h"

#include <cstdint>

namespace corvel
{
class Transport;
struct PlayerState;

/** A note that starts in the block: its frame in the block, semitone (or slice) and velocity. */
struct ScheduledNote
{
    int32_t offset = 0;
    int32_t semi = 0;
    float velocity = 0.0f;
};

/** A note end that falls in the block. */
struct DueNoteOff
{
    int32_t offset = 0;
    int32_t semi = 0;
};

struct PatternCursor
{
    static constexpr int kMaxNotesPerBlock = 32;
    static constexpr int kMaxNoteOffs = 16;
    static constexpr double kNotScheduled = -1.0e18;

    enum class Slot
    {
        kMain,
        kFill,
    };

    struct NoteOff
    {
        double endBeat = 0.0; // relative to the player's anchor beat
        int32_t semi = 0;
    };

    PatternPtr pattern;
    PatternPtr previous; // the main pattern it replaced, until the pattern step gives it back
    PatternPtr fill;     // only its first bar plays
    PatternPtr previousFill;
    uint32_t handOvers = 0; // counts every pattern or fill taken in (a new part may reuse an old one's memory)
    double position = -1.0; // beats into the pattern at the block start (loop start included); -1 idle
    double barBeat = -1.0;  // beat within the bar at the block start; -1 idle
    double fillBeat = -1.0; // beat within the fill bar at the block start while the fill plays; -1 otherwise
    int64_t fillFrom = -1;  // first transport bar of the fill window, -1 none
    int64_t fillTo = -1;    // last transport bar of the fill window
    double scheduledTo = kNotScheduled; // relative to the anchor beat
    bool started = false;
    NoteOff noteOffs[kMaxNoteOffs];
    int32_t noteOffCount = 0;

    /** Back to idle; the patterns stay. */
    void reset();

    /** Takes every pattern and fill waiting in the player's rings (the newest wins) and sends the
        ones replaced back through `patternOut`. The main or fill pickup is skipped while the
        matching `hold` flag is set, so a pattern still waiting to be swapped in keeps its turn. */
    void pickUp(PlayerState& player, bool holdMain = false, bool holdFill = false);

    /** The notes that start in [blockStart, blockStart + n), placed `latency` frames early. Writes
        at most `capacity` notes and returns how many. */
    int schedule(const Transport& transport, PlayerState& player, int64_t blockStart, int n, ScheduledNote* out,
                 int capacity, int latency);

    /** The pending note ends that fall in the block; each one listed is forgotten. */
    int dueNoteOffs(const Transport& transport, const PlayerState& player, int64_t blockStart, int n, DueNoteOff* out,
                    int capacity);

    /** One end per semitone: a newer end replaces an older; when all are in use the earliest goes. */
    void addNoteOff(double endBeat, int semi);

    /** A scene launch's swap: the new pattern becomes current and the old one previous (or goes
        straight back when a previous is still held). False, with nothing changed and `incoming`
        left with the caller, when both are held and `patternOut` is full. */
    bool swapIn(PlayerState& player, Slot slot, PatternPtr&& incoming);

private:
    bool fillWindowHolds(int64_t bar) const { return fillFrom >= 0 && bar >= fillFrom && bar <= fillTo; }
};
} // namespace corvel
