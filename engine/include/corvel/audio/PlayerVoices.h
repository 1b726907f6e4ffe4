#pragma once
// One player's block in the engine: its main voice, its note voices, channel filter and drive,
// where it is in its pattern and the slice set it plays. Audio thread only, except construction
// and prepare.

#include "corvel/audio/ChannelFilter.h"
#include "corvel/audio/MainVoice.h"
#include "corvel/audio/NoteVoices.h"
#include "corvel/audio/PatternCursor.h"
#include "corvel/audio/SampleData.h"
#include "corvel/session/Pattern.h"

#include <cstdint>

namespace corvel
{
struct PlayerState;
class Transport;

struct DriveState
{
    float drive = 0.0f;
    float driveGain = 1.0f;
    float driveNorm = 1.3130353f; // 1 / tanh(1)
};

struct PlayerVoices
{
    static constexpr int kNoteVoiceReleaseFrames = 240;

    PlayerVoices();

    MainVoice mainVoice;
    NoteVoices noteVoices;
    ChannelFilter filter;
    DriveState driveState;
    float outputPeak = 0.0f;   // after filter and drive in the last rendered block
    bool filterCleared = true; // the filter was emptied when the player went idle
    PatternCursor cursor;
    SliceSetPtr slices;
    SliceSetPtr previousSlices; // waits here for room in the player's slicesOut

    // A scene launch's pattern or fill that could not be swapped in yet: it is tried again each
    // block, so a fired scene never goes on playing the old part.
    PatternPtr waitingPattern;
    PatternPtr waitingFill;
    SamplePtr waitingSample; // a launch's sample the main voice could not take yet

    /** Offers a launch's sample to the main voice, or keeps it to offer again next block. */
    void offerFromLaunch(PlayerState& player, SamplePtr sample);

    /** Offers a waiting sample again (each block, before the main voice renders). */
    void retryWaitingSample(PlayerState& player);

    /** The pattern step of one block of n frames at the transport's position: takes new
        patterns, and queues the notes that start in the block and the note ends that fall due. */
    void stepPattern(PlayerState& player, Transport& transport, int n);

    /** Swaps a launch's pattern (or fill) in, or keeps it waiting when nothing can go back yet. */
    void swapFromLaunch(PlayerState& player, PatternCursor::Slot slot, PatternPtr&& incoming);

    /** Output frames between a pushed frame and its sound, 0 without a stretcher. */
    int stretcherLatency() const;

private:
    // The cursor's hand-over count when its parts were last looked at for transposed notes: a
    // count, not the parts' addresses, since a new part can sit where a freed one was.
    uint32_t seenHandOvers = 0;
    bool partsTranspose = false;

    void retryWaitingSwaps(PlayerState& player);
    /** The cursor's play positions into the player's fields the views read. */
    void publishPositions(PlayerState& player) const;
    void startNoteVoice(const PlayerState& player, const ScheduledNote& note);
};
} // namespace corvel
