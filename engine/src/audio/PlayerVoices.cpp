#include "corvel/audio/PlayerVoices.h"

#include "corvel/audio/HandOver.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/audio/Transport.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
namespace
{
bool hasNotes(const PatternPtr& p) { return p != nullptr && ! p->notes.empty(); }

bool transposes(const PatternPtr& p)
{
    return p != nullptr && std::any_of(p->notes.begin(), p->notes.end(), [](const Note& n) { return n.semi != 0; });
}

int frameAt(int numFrames, float fraction)
{
    return int(std::clamp(std::trunc(double(numFrames) * double(fraction)), 0.0, double(numFrames)));
}
} // namespace

PlayerVoices::PlayerVoices() { filter.design(ChannelFilter::Settings{}, 48000.0f); }

int PlayerVoices::stretcherLatency() const
{
    const IStretcher* stretcher = mainVoice.stretcher();
    return stretcher != nullptr ? std::max(0, stretcher->totalLatency()) : 0;
}

void PlayerVoices::swapFromLaunch(PlayerState& player, PatternCursor::Slot slot, PatternPtr&& incoming)
{
    PatternPtr& waiting = slot == PatternCursor::Slot::kMain ? waitingPattern : waitingFill;
    giveBack(player.patternOut, waiting); // a newer launch's part wins over one still waiting
    if (! cursor.swapIn(player, slot, std::move(incoming)))
        waiting = std::move(incoming);
}

void PlayerVoices::offerFromLaunch(PlayerState& player, SamplePtr sample)
{
    giveBack(player.sampleOut, waitingSample); // a newer launch's sound wins over one still waiting
    if (! mainVoice.offerSample(player, sample))
        waitingSample = std::move(sample);
}

void PlayerVoices::retryWaitingSample(PlayerState& player)
{
    if (waitingSample != nullptr && mainVoice.offerSample(player, waitingSample))
        waitingSample = nullptr; // the voice holds it now, so nothing is freed here
}

void PlayerVoices::retryWaitingSwaps(PlayerState& player)
{
    if (waitingPattern != nullptr && cursor.swapIn(player, PatternCursor::Slot::kMain, std::move(waitingPattern)))
        waitingPattern = nullptr;
    if (waitingFill != nullptr && cursor.swapIn(player, PatternCursor::Slot::kFill, std::move(waitingFill)))
        waitingFill = nullptr;
}

void PlayerVoices::stepPattern(PlayerState& player, Transport& transport, int n)
{
    retryWaitingSwaps(player);
    // Patterns handed over after a waiting launch part must not overtake it.
    cursor.pickUp(player, waitingPattern != nullptr, waitingFill != nullptr);
    // A pattern whose notes transpose the sample gets its stretcher for a moving pitch from the
    // feeder before its first such note plays (in slice mode the numbers are slices). Launches
    // swap parts in too, so any new part is looked at here; a new sample clears the flag, and
    // the part sets it again.
    if (cursor.handOvers != seenHandOvers)
    {
        seenHandOvers = cursor.handOvers;
        partsTranspose = transposes(cursor.pattern) || transposes(cursor.fill);
    }
    if (partsTranspose && player.mode.load() != kSlice && ! player.notesTranspose.load())
        player.notesTranspose = true;

    if (! transport.isPlaying() || player.runState.load() != PlayerState::kRunning)
    {
        // Nothing is scheduled for a player the transport does not carry: the cursor rests, and
        // its positions (which the views read on every tick) are written only when they change.
        cursor.reset();
        publishPositions(player);
        return;
    }

    const bool withNotes = hasNotes(cursor.pattern) || hasNotes(cursor.fill);
    // Between its notes the voice is quiet and the block leaves it out: the stretcher the next
    // note plays through is chosen now, so the note is scheduled ahead by its latency.
    if (withNotes)
        mainVoice.selectWhileQuiet(player, transport);
    const int latency = withNotes ? stretcherLatency() : 0;
    const int64_t blockStart = transport.position.load();
    ScheduledNote notes[PatternCursor::kMaxNotesPerBlock];
    const int count
        = cursor.schedule(transport, player, blockStart, n, notes, PatternCursor::kMaxNotesPerBlock, latency);
    publishPositions(player);

    if (count > 0)
    {
        PlayerEvent on;
        on.type = PlayerEvent::kNoteOn;
        on.offset = notes[0].offset;
        on.a = player.markerS.target();
        on.b = float(notes[0].semi);
        on.c = notes[0].velocity;
        on.compensated = latency > 0 ? 1 : 0;
        player.events.push(on);
    }
    // The main voice plays one note at a time; the rest of the block's notes need the note voices.
    const bool poly = player.poly.load();
    for (int i = 1; poly && i < count; ++i)
        startNoteVoice(player, notes[i]);

    DueNoteOff offs[PatternCursor::kMaxNoteOffs];
    const int due = cursor.dueNoteOffs(transport, player, blockStart, n, offs, PatternCursor::kMaxNoteOffs);
    if (! player.gateOn.load())
        return;
    for (int i = 0; i < due; ++i)
    {
        PlayerEvent off;
        off.type = PlayerEvent::kNoteOff;
        off.offset = offs[i].offset;
        off.b = float(offs[i].semi);
        off.c = 1.0f;
        player.events.push(off);
        if (poly)
            noteVoices.noteOff(offs[i].semi);
    }
}

void PlayerVoices::publishPositions(PlayerState& player) const
{
    changeTo(player.rollPosition, cursor.position);
    changeTo(player.barPosition, cursor.barBeat);
    changeTo(player.fillPosition, cursor.fillBeat);
}

void PlayerVoices::startNoteVoice(const PlayerState& player, const ScheduledNote& note)
{
    const SamplePtr& sample = mainVoice.currentSample();
    if (sample == nullptr || sample->numFrames < 1)
        return;

    if (player.mode.load() != kSlice)
    {
        noteVoices.noteOn(mainVoice, note.semi, mainVoice.playRangeStart(), mainVoice.playRangeEnd(),
                          mainVoice.playsLoop(), note.velocity, false);
        return;
    }

    const int slice = note.semi;
    if (slices == nullptr || slice < 0 || slice >= int(slices->points.size()))
        return;
    const int numFrames = sample->numFrames;
    const int rangeEnd = player.playRange(numFrames, sample->sampleRate).second;
    const int start = frameAt(numFrames, slices->points[(size_t) slice]);
    const bool lastSlice = slice + 1 >= int(slices->points.size());
    int end = lastSlice ? rangeEnd : frameAt(numFrames, slices->points[(size_t) slice + 1]);
    end = std::min(end, rangeEnd);
    if (end <= start)
        return;
    noteVoices.noteOn(mainVoice, slice, start, end, false, note.velocity, true);
}
} // namespace corvel
