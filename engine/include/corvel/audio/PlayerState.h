#pragma once
// The live state of one of the 24 players. The message thread edits settings with plain stores
// (every scalar is an atomic, every glided setting a Param); the audio thread reads them once per
// block and writes back the play state and the meters the views show. New samples, patterns,
// slice sets and stretchers arrive through the hand-over rings, and the old ones leave the same
// way, so nothing is freed on the audio thread unless a return ring is full.

#include "corvel/audio/HandoffQueue.h"
#include "corvel/audio/Param.h"
#include "corvel/audio/PlayerEvent.h"
#include "corvel/audio/SampleData.h"
#include "corvel/session/Pattern.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

namespace corvel
{
/** Stores `value` only when it differs from what `field` holds: a field the audio thread writes
    on every block and the window reads on every tick stays in both caches while it rests. */
template <typename T>
void changeTo(std::atomic<T>& field, T value)
{
    if (field.load(std::memory_order_relaxed) != value)
        field.store(value);
}

class IStretcher;
struct StretchParams;

enum PlayMode : int32_t
{
    kLoop = 0,
    kOneShot = 1,
    kSlice = 2,
};

/** What the stretcher factory builds for each value is its own decision; only kPitch is plain
    resampling. */
enum StretchEngine : int32_t
{
    kSignalsmith = 0,
    kPitch = 1,
    kBungee = 2,
    kRubberBand = 3,
};

struct PlayerState
{
    using FloatParam = Param<float>;
    using StretcherPtr = std::unique_ptr<IStretcher>;

    /** Requests in `command`. */
    static constexpr uint8_t kCommandNone = 0;
    static constexpr uint8_t kCommandLaunch = 1;
    static constexpr uint8_t kCommandStop = 2;

    /** Values of `runState`. */
    static constexpr uint8_t kStopped = 0;
    static constexpr uint8_t kArmed = 1; // waits for the transport or the next bar
    static constexpr uint8_t kRunning = 2;

    /** Live notes are held as bits k = semitone offset + 36, for offsets -36..36. */
    static constexpr int kLowestHeldOffset = -36;
    static constexpr int kHighestHeldOffset = 36;

    PlayerState();
    ~PlayerState();
    PlayerState(const PlayerState&) = delete;
    PlayerState& operator=(const PlayerState&) = delete;

    int32_t index = 0; // 0..23, set by the engine

    std::atomic<int32_t> mode{ kLoop };
    FloatParam markerL{ 0.0f }; // loop start, fraction of the sample
    FloatParam markerS{ 0.0f }; // one-shot and slice start
    FloatParam markerE{ 1.0f }; // end
    std::atomic<bool> linkSL{ true };
    std::atomic<int32_t> loopLengthBarsX100{ 0 }; // 0 = up to markerE, negative = free to the end
    std::atomic<int32_t> seqLengthBarsX100{ 0 };  // 0 or less = the pattern's own length
    std::atomic<bool> loopFollowsRoll{ false };
    std::atomic<int32_t> loopStartBarsX100{ 0 };
    FloatParam sampleBpm{ 124.0f };
    std::atomic<bool> bpmManual{ false };
    FloatParam pitchSemitones{ 0.0f };
    FloatParam detuneCents{ 0.0f };
    FloatParam fadeInMs{ 0.0f };
    FloatParam fadeOutMs{ 0.0f };
    std::atomic<bool> gateOn{ false };
    FloatParam gateReleaseMs{ 60.0f };
    FloatParam volume{ 0.85f };
    FloatParam delaySend{ 0.0f };
    FloatParam reverbSend{ 0.0f };
    FloatParam sidechainAmount{ 0.0f };
    std::atomic<bool> isSidechainSource{ false };
    FloatParam eqHpFreq{ 20.0f };
    FloatParam eqHpRes{ 0.0f };
    FloatParam eqLpFreq{ 20000.0f };
    FloatParam eqLpRes{ 0.0f };
    FloatParam eqMidFreq{ 1000.0f };
    FloatParam eqMidGainDb{ 0.0f };
    FloatParam eqLowGainDb{ 0.0f };
    FloatParam eqHighGainDb{ 0.0f };
    FloatParam drive{ 0.0f };
    std::atomic<bool> poly{ false };
    std::atomic<uint64_t> heldNotes[2] = { { 0 }, { 0 } };

    std::atomic<int32_t> engine{ kRubberBand };
    std::atomic<bool> pitchMode{ false };
    std::atomic<int32_t> sigBlock{ 4096 };
    std::atomic<int32_t> sigInterval{ 1024 };
    std::atomic<float> sigTonality{ 0.0f };
    std::atomic<float> sigFormant{ 0.0f };
    std::atomic<bool> sigFormantComp{ false };
    std::atomic<float> sigFormantBase{ 0.0f };
    std::atomic<int32_t> bungeeHop{ 0 };
    std::atomic<int32_t> rbEngine{ 1 };
    std::atomic<int32_t> rbWindow{ 1 };
    std::atomic<int32_t> rbTransients{ 0 };
    std::atomic<int32_t> rbDetector{ 0 };
    std::atomic<int32_t> rbPhase{ 0 };
    std::atomic<int32_t> rbPitchQuality{ 1 };
    std::atomic<bool> rbSmoothing{ false };
    std::atomic<bool> rbStereoTog{ true };
    std::atomic<bool> rbFormantOn{ false };
    std::atomic<float> rbFormantScale{ 0.0f };

    std::atomic<uint8_t> command{ kCommandNone }; // taken by exchange with kCommandNone
    std::atomic<int64_t> startRequest{ -1 };      // start now, anchored at this sample's beat; -1 none
    std::atomic<uint8_t> runState{ kStopped };
    std::atomic<double> anchorBeat{ 0.0 };
    std::atomic<float> meter{ 0.0f };
    std::atomic<bool> sounding{ false };
    std::atomic<int64_t> playhead{ 0 };
    std::atomic<double> rollPosition{ -1.0 }; // beats into the pattern; -1 while not scheduling
    std::atomic<double> barPosition{ -1.0 };  // beat within the bar; -1 while not scheduling
    std::atomic<double> fillPosition{ -1.0 }; // beat within the fill bar while a fill plays, else -1

    PlayerEventQueue events;
    HandoffQueue<SamplePtr, 4> sampleIn;
    HandoffQueue<SamplePtr, 16> sampleOut;
    HandoffQueue<PatternPtr, 4> patternIn;
    HandoffQueue<PatternPtr, 16> patternOut;
    HandoffQueue<PatternPtr, 4> fillIn;
    std::atomic<int64_t> fillBar{ -1 };

    std::atomic<int32_t> sliceType{ 2 }; // 0 manual, 1 beat grid, 2 transients
    std::atomic<int32_t> sliceGridDiv32{ 8 };
    std::atomic<float> transientAmount{ 0.5f };
    HandoffQueue<SliceSetPtr, 4> slicesIn;
    HandoffQueue<SliceSetPtr, 16> slicesOut;

    HandoffQueue<StretcherPtr, 4> stretcherIn;
    HandoffQueue<StretcherPtr, 8> stretcherOut;
    std::atomic<int32_t> stretchersTaken{ 0 };
    std::atomic<bool> feederRequested{ false };
    // The main voice has played a transposed note since its sample came: from then on the player
    // wants a stretcher built for a moving pitch, so the feeder builds that kind too.
    std::atomic<bool> notesTranspose{ false };

    /** Frame range {start, end} the player plays in a sample of numFrames at sampleRate. End is
        at least start + 1, so a start at the very end reaches one frame past it (silence). */
    std::pair<int, int> playRange(int numFrames, float sampleRate) const;

    /** Length in beats of the roll's loop: the set length, else the pattern's (at least 4). */
    double seqLengthBeats(const Pattern* pattern) const;

    /** Where the roll's loop starts inside the pattern, in beats (only with a set loop length). */
    double loopStartBeats() const;

    /** The tempo the player's sample is taken to have: the master's when the player follows it,
        else its own; never below 20. */
    double effectiveBpm(double masterBpm) const;

    /** One block's stretch settings for a sample at sampleRate played at deviceRate, with a
        note's extra transposition. Reads the targets of the settings; changes nothing.
        Callers include corvel/audio/Stretcher.h for the result type. */
    StretchParams stretchParams(double masterBpm, double sampleRate, double deviceRate, float extraSemitones) const;

    /** The part of stretchParams a stretcher's settings are made of (the engine, its block and
        interval, whether the pitch moves), read from the fewest fields: the feeder looks at it
        for every player on every sweep. The other fields keep their defaults. */
    StretchParams settingsParams(float extraSemitones) const;
    /** The transposition a stretcher plays at: detune and pitch, plus a note's own. */
    double semitonesWith(float extraSemitones) const;

    /** A live note on or off at this semitone offset (outside -36..36 is ignored). */
    void setHeldNote(int semitoneOffset, bool held);
    bool isHeldNote(int semitoneOffset) const;
    void clearHeldNotes();
};
} // namespace corvel
