#include "corvel/audio/PatternCursor.h"

#include "corvel/audio/HandOver.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/audio/Transport.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
namespace
{
constexpr double kFrameSlack = 0.000001; // frames: keeps float noise on a boundary on the right side

double wrap(double x, double m)
{
    const double r = std::fmod(x, m);
    return r < 0.0 ? r + m : r;
}

bool hasNotes(const PatternPtr& p) { return p != nullptr && ! p->notes.empty(); }

float unitVelocity(float v) { return std::clamp(v, 0.0f, 1.0f); }

/** Collects the block's notes, never more than the capacity. */
struct BlockNotes
{
    ScheduledNote* out;
    int capacity;
    int count = 0;

    bool full() const { return count >= capacity; }
    void add(int offset, int semi, float velocity) { out[count++] = { offset, semi, unitVelocity(velocity) }; }
};
} // namespace

void PatternCursor::reset()
{
    started = false;
    position = -1.0;
    barBeat = -1.0;
    fillBeat = -1.0;
    scheduledTo = kNotScheduled;
    noteOffCount = 0;
    fillFrom = -1;
    fillTo = -1;
}

void PatternCursor::pickUp(PlayerState& player, bool holdMain, bool holdFill)
{
    if (! holdMain && pickUpNewest(player.patternIn, player.patternOut, pattern, previous))
        ++handOvers;
    if (! holdFill && pickUpNewest(player.fillIn, player.patternOut, fill, previousFill))
        ++handOvers;
    // A replaced pattern leaves in the block in which it was replaced.
    giveBack(player.patternOut, previous);
    giveBack(player.patternOut, previousFill);
}

int PatternCursor::schedule(const Transport& transport, PlayerState& player, int64_t blockStart, int n,
                            ScheduledNote* out, int capacity, int latency)
{
    const bool loopWithoutRoll = player.mode.load() == kLoop && ! player.loopFollowsRoll.load();
    if (! transport.isPlaying() || n < 1 || player.runState.load() != PlayerState::kRunning || loopWithoutRoll)
    {
        reset();
        return 0;
    }

    const double spb = transport.samplesPerBeat();
    const double loopBeats = player.seqLengthBeats(pattern.get());
    const double loopStart = player.loopStartBeats();
    if (! (spb > 0.0) || ! (loopBeats > 0.0))
    {
        reset();
        return 0;
    }
    const double eps = kFrameSlack / spb;
    const double anchor = player.anchorBeat.load();
    fillBeat = -1.0;
    const int lead = std::max(0, latency);

    const double rel0 = transport.beatAt(blockStart) - anchor;
    if (started || rel0 >= 0.0 || rel0 <= -4.0)
    {
        position = loopStart + wrap(rel0, loopBeats);
        barBeat = wrap(rel0, 4.0);
    }
    else
    {
        // The start lies ahead, inside this bar.
        position = double(n) <= -rel0 * spb ? -1.0 : loopStart;
        barBeat = position >= 0.0 ? 0.0 : -1.0;
    }

    double relL = transport.beatAt(blockStart + lead) - anchor;
    int pre = 0;
    const bool wasStarted = started;
    if (! (started || relL >= 0.0 || relL <= -4.0))
    {
        if (double(n) <= -relL * spb)
            return 0;
        pre = int(std::ceil(-relL * spb - kFrameSlack)); // the frame the start falls on
        relL = 0.0;
    }
    started = true;

    const double from = std::max(0.0, scheduledTo);
    double catchUp = 0.0;
    if (! wasStarted && rel0 < 0.0)
        catchUp = std::min(loopBeats - 1.0 / spb, relL - from);

    const int frames = n - pre;
    scheduledTo = transport.beatAt(blockStart + lead + n) - anchor;

    auto overlaps = [&](double barStart) { return barStart <= scheduledTo + eps && relL + eps < barStart + 4.0; };
    auto barStartOf = [anchor](int64_t bar) { return double(bar) * 4.0 - anchor; };

    // The fill window closes bar by bar as the transport leaves it.
    while (fillFrom >= 0 && ! overlaps(barStartOf(fillFrom)))
    {
        if (fillFrom >= fillTo)
            fillFrom = fillTo = -1;
        else
            ++fillFrom;
    }
    const int64_t request = player.fillBar.load();
    if (request >= 0 && overlaps(barStartOf(request)))
    {
        if (fillFrom < 0)
            fillFrom = fillTo = request;
        else if (fillTo == request - 1)
            fillTo = request;
    }

    const bool fillActive = hasNotes(fill) && fillFrom >= 0;
    const bool mainActive = hasNotes(pattern);
    fillBeat = fillActive && barBeat >= 0.0 && fillWindowHolds(int64_t(std::floor((rel0 + anchor + eps) / 4.0)))
                   ? barBeat
                   : -1.0;
    if (! mainActive && ! fillActive)
        return 0;

    BlockNotes list{ out, std::min(capacity, kMaxNotesPerBlock) };
    auto inFill = [&](double relBeat) {
        return fillActive && fillWindowHolds(int64_t(std::floor((relBeat + anchor + eps) / 4.0)));
    };

    if (fillActive)
    {
        for (int64_t bar = fillFrom; bar <= fillTo && ! list.full(); ++bar)
        {
            const double barStart = barStartOf(bar);
            if (! overlaps(barStart))
                continue;
            for (const Note& note : fill->notes)
            {
                if (list.full())
                    break;
                if (note.start < 0.0 || note.start >= 4.0)
                    continue;
                const double d = (note.start + barStart - relL) * spb;
                if (d < -kFrameSlack || d >= frames - kFrameSlack)
                    continue;
                list.add(int(std::max(0.0, d) + kFrameSlack) + pre, note.semi, note.vel);
                addNoteOff(std::min(barStart + 4.0, barStart + note.start + std::max(0.0, note.len)), note.semi);
            }
        }
    }

    if (mainActive && catchUp > 0.0)
    {
        // Notes between the start and the first sample the latency lets us reach sound at once.
        const double p = wrap(from, loopBeats);
        for (const Note& note : pattern->notes)
        {
            if (list.full())
                break;
            double u = note.start - loopStart;
            if (u < 0.0 || u >= loopBeats)
                continue;
            u -= p;
            if (u < 0.0)
                u += loopBeats;
            if (u >= catchUp || inFill(u + from))
                continue;
            list.add(pre, note.semi, note.vel);
            addNoteOff(u + from + std::max(0.0, note.len), note.semi);
        }
    }

    if (mainActive)
    {
        const double c = wrap(relL, loopBeats);
        for (const Note& note : pattern->notes)
        {
            if (list.full())
                break;
            const double u = note.start - loopStart;
            if (u < 0.0 || u >= loopBeats)
                continue;
            double d = (u - c) * spb;
            if (d < -kFrameSlack)
                d += loopBeats * spb; // the loop's next pass
            else
                d = std::max(0.0, d);
            if (d >= frames - kFrameSlack)
                continue;
            const double relStart = relL + d / spb;
            if (inFill(relStart))
                continue;
            list.add(int(d + kFrameSlack) + pre, note.semi, note.vel);
            addNoteOff(relStart + std::max(0.0, note.len), note.semi);
        }
    }
    return list.count;
}

int PatternCursor::dueNoteOffs(const Transport& transport, const PlayerState& player, int64_t blockStart, int n,
                               DueNoteOff* out, int capacity)
{
    const double spb = transport.samplesPerBeat();
    if (noteOffCount < 1 || n < 1 || ! (spb > 0.0))
        return 0;

    const double cur = transport.beatAt(blockStart) - player.anchorBeat.load();
    int listed = 0;
    for (int i = 0; i < noteOffCount && listed < capacity;)
    {
        const double at = (noteOffs[i].endBeat - cur) * spb;
        if (at >= n - kFrameSlack)
        {
            ++i;
            continue;
        }
        out[listed++] = { std::clamp(int(at + kFrameSlack), 0, n - 1), noteOffs[i].semi };
        noteOffs[i] = noteOffs[--noteOffCount];
    }
    return listed;
}

void PatternCursor::addNoteOff(double endBeat, int semi)
{
    for (int i = 0; i < noteOffCount; ++i)
    {
        if (noteOffs[i].semi == semi)
        {
            noteOffs[i].endBeat = endBeat;
            return;
        }
    }
    if (noteOffCount < kMaxNoteOffs)
    {
        noteOffs[noteOffCount++] = { endBeat, semi };
        return;
    }
    int earliest = 0;
    for (int i = 1; i < noteOffCount; ++i)
        if (noteOffs[i].endBeat < noteOffs[earliest].endBeat)
            earliest = i;
    noteOffs[earliest] = { endBeat, semi };
}

bool PatternCursor::swapIn(PlayerState& player, Slot slot, PatternPtr&& incoming)
{
    PatternPtr& current = slot == Slot::kMain ? pattern : fill;
    PatternPtr& replaced = slot == Slot::kMain ? previous : previousFill;
    if (current != nullptr && replaced == nullptr)
        replaced = std::move(current);
    else if (current != nullptr && ! player.patternOut.push(std::move(current)))
        return false;
    current = std::move(incoming);
    ++handOvers;
    return true;
}
} // namespace corvel
