#pragma once
// A player's main voice: plays the player's sample through a stretcher so that loops follow the
// transport's tempo and notes their pitch. It keeps a launched loop locked to its bars,
// crossfades every retrigger, fades the edges of what it plays, honours the gate and drains the
// stretcher's latency at the end of a one-shot.
//
// Audio thread only, and nothing here allocates, frees or waits once prepared: samples and
// time-stretching stretchers arrive through the player's rings and leave through its return
// rings; the two resamplers a player needs are built in prepare and never leave the voice.

#include "corvel/audio/SampleData.h"
#include "corvel/audio/Stretcher.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvel
{
struct PlayerEvent;
struct PlayerState;
class Transport;

class MainVoice
{
public:
    static constexpr int32_t kChunkFrames = 4096;       // scratch for one push or pull
    static constexpr int32_t kRingFrames = 16384;       // stretched audio waiting to be played
    static constexpr int32_t kTailFrames = 240;         // the crossfaded-out end of a retriggered sound
    static constexpr int32_t kReleaseFrames = 240;      // a stop, a cut, a forced or an end fade
    static constexpr int32_t kAttackFrames = 24;        // every start fades in this fast
    static constexpr int32_t kResampleTolerance = 16;   // loop drift left alone with the resampler
    static constexpr int32_t kMaxRefills = 32;          // refill attempts per span before a stall
    static constexpr int32_t kPushSlack = 16;           // input pushed beyond the exact need
    static constexpr int32_t kPendingSampleBlocks = 15; // blocks a new sample waits before a forced fade
    static constexpr int32_t kMaxOutputCount = 1048576;
    static constexpr int32_t kMaxHandOverBlocks = 512; // past this a hand-over ends with a cut

    using StretcherPtr = std::unique_ptr<IStretcher>;

    /** Prepared for 48000 Hz and 512-frame blocks. */
    MainVoice();
    ~MainVoice();
    MainVoice(const MainVoice&) = delete;
    MainVoice& operator=(const MainVoice&) = delete;

    /** Off the audio thread, while no block renders: sizes every buffer and builds the two
        resamplers for the rate. The voice falls silent; its samples are kept. */
    void prepare(double deviceRate, int blockSize);

    /** One block into left and right (overwritten): takes the player's samples and stretchers,
        obeys up to a queue's worth of its events and writes back its `sounding` and `playhead`. */
    void render(PlayerState& player, const Transport& transport, float* left, float* right, int frames);

    /** For a quiet voice the block leaves out as idle: takes the stretcher its player's settings
        want now (and goes back from the live stretcher), so a start or a scheduled note reads
        the latency it will play with. A sounding voice does this as it renders; then nothing. */
    void selectWhileQuiet(PlayerState& player, const Transport& transport);

    /** A sample from an applied scene launch, swapped in once the voice is quiet. False, with
        nothing changed, when one is already pending and the player's `sampleOut` is full. */
    bool offerSample(PlayerState& player, SamplePtr sample);

    /** The player's slice points, in slice mode only (null otherwise); read during render. */
    void setSlices(const SliceSet* points) { slices = points; }

    /** Not playing, nothing stretched waiting, the crossfade tail finished. */
    bool quiet() const { return ! playing && ringCount == 0 && tailPos >= tailSize; }
    bool isPlaying() const { return playing; }
    bool hasPendingSample() const { return pendingSample != nullptr; }
    const SamplePtr& currentSample() const { return sample; }
    /** The stretcher in use, for the latency the pattern schedules ahead by. */
    const IStretcher* stretcher() const { return current; }
    int32_t playRangeStart() const { return rangeStart; }
    int32_t playRangeEnd() const { return rangeEnd; }
    bool playsLoop() const { return loopMode; }
    /** The note being played: its slice number when one is, else its pitch rounded. */
    int32_t playingKey() const;
    int32_t playingSlice() const { return currentSlice; }
    float playingPitch() const { return pitch; }
    int32_t inputPosition() const { return inputPos; }
    bool synced() const { return loopSynced; }
    bool playsLiveStretcher() const { return usingB; }
    int64_t stallCount() const { return stalls.load(std::memory_order_relaxed); }

private:
    // The sample and what waits to replace it.
    SamplePtr sample;
    SamplePtr pendingSample;
    int32_t pendingBlocks = 0;
    bool forcedFade = false;

    // Stretchers: A plays loops and scheduled notes, B live notes. `spareResampler` keeps A's
    // resampler while A is a time-stretcher, so going back to plain resampling builds nothing.
    StretcherPtr stretcherA;
    StretcherPtr stretcherB;
    StretcherPtr spareResampler;
    StretcherPtr parked; // waits for room in the player's stretcherOut
    // A fresh stretcher that replaces A while A plays: fed the same input until its output,
    // collected in `nextRing` past its primed silence, covers all that the ring holds; then the
    // two crossfade. It comes out exactly as late as A, so the loop keeps its place.
    StretcherPtr incoming;
    int32_t incomingSilent = 0; // its output frames still to discard
    std::vector<float> nextRingL, nextRingR;
    int32_t nextCount = 0;
    int32_t handOverBlocks = 0;
    IStretcher* current = nullptr;
    bool usingB = false;
    bool nextUsesB = false;
    StretchParams params;
    StretchSettings settingsA;
    double deviceRate = 48000.0;
    int32_t blockSize = 512;

    // Play state.
    bool playing = false;
    bool loopMode = true;
    int32_t inputPos = 0;
    double launchBeat = 0.0;
    bool loopSynced = false;
    int32_t rangeStart = 0;
    int32_t rangeEnd = 0;
    bool draining = false;
    int32_t drainLeft = 0;
    int32_t soundLeft = 0; // while draining: frames of the sound left, from the ring's read position
    int32_t outputSinceReset = 0;

    // The note a restart is about to play.
    int32_t pendingStart = -1;
    float pendingPitch = 0.0f;
    float pendingGain = 1.0f;
    int32_t pendingEnd = -1;
    int32_t pendingSlice = -1;
    bool pendingFresh = false;
    bool pendingLive = false;

    // The note being played.
    float pitch = 0.0f;
    int32_t currentSlice = -1;
    int32_t endOverride = -1;
    int32_t fadeOrigin = -1;
    const SliceSet* slices = nullptr;
    float gain = 1.0f;
    bool stopAtLoopEnd = false;

    // A live note whose key the player holds: when its held bit vanishes without a note-off
    // (all notes off), the note is released as by its note-off, and a loop that would only end
    // there is stopped. One block of grace covers a note-off still on its way.
    static constexpr int32_t kNoLiveKey = -1000;
    int32_t liveKey = kNoLiveKey;
    bool liveKeyMissing = false;

    // Gain envelopes and the crossfade tail.
    int32_t releaseLeft = 0;
    int32_t releaseLen = kReleaseFrames;
    int32_t fadeInLeft = kReleaseFrames;
    int32_t fadeInLen = kReleaseFrames;
    std::vector<float> tailL, tailR, spareTailL, spareTailR;
    int32_t tailSize = 0;
    int32_t tailPos = 0;

    std::vector<float> inL, inR, outL, outR;
    std::vector<float> ringL, ringR;
    int32_t ringPos = 0;
    int32_t ringCount = 0;
    std::atomic<int64_t> stalls{ 0 }; // the audio thread counts, the window reads
    bool starved = false;             // the last fetch found no output ready after its push
    float fadeInMs = 0.0f;
    float fadeOutMs = 0.0f;

    // What the block being rendered runs against.
    PlayerState* player = nullptr;
    const Transport* transport = nullptr;
    int64_t blockStart = 0;

    void takeSamples();
    void resetForNewSample();
    void updateRange();
    void selectStretcher();
    /** With handOver, a stretcher taken while playing becomes `incoming` instead of A. */
    bool takeFresh(const StretchSettings& wanted, bool handOver = false);
    /** Ends a hand-over at once, without the crossfade; false when nothing can go back yet. */
    bool installIncoming();
    /** Each block: crossfades into the incoming stretcher once it is ready. */
    void advanceHandOver();
    /** Gives the incoming stretcher what A got: the same input, and as many output frames. */
    void mirrorPush(const float* left, const float* right, int32_t frames);
    void mirrorPull(int32_t frames);
    bool releaseStretcher(StretcherPtr& stretcher);
    bool installResampler();
    void makeCurrent(IStretcher* chosen);
    void resetCurrent();
    void refreshParams();
    void watchLiveKey();
    /** The loop frame that the transport's sample falls on (span >= 2, ratio > 0). */
    int64_t loopFrameAt(int64_t sampleAt) const;
    void resync();
    void applyEvent(const PlayerEvent& event);
    void loopStart(const PlayerEvent& event);
    void noteOn(const PlayerEvent& event);
    void noteOff(const PlayerEvent& event);
    /** The note being played is let go: by its note-off, or by all notes off at once. */
    void releaseNote(bool allNotesOff);
    void restart(int32_t start);
    int32_t latencyLead(int32_t position) const;
    /** Input frames to push for `needed` more output frames, at most one chunk. */
    int32_t inputFor(int32_t needed) const;
    /** Moves sample frames through the stretcher into the ring, pushing about `needed` frames' worth. */
    bool fetch(int32_t needed);
    void span(float* left, float* right, int from, int to);
    void tailOnly(float* left, float* right, int from, int to);
    void fadeToTheEnd();
    /** Before the end is pushed: output frames left of the sound once the ring is empty. */
    int64_t soundAfterTheRing() const;
    void nextTail(float& l, float& r);
    void captureTail();
    /** The fade gain of the next ring frame; the last frame of a fade-out stops the voice. */
    float envelopeStep();
    void startFade(int32_t frames);
    void clearRing();
    StretchSettings wantedSettings() const;
    double sampleRateOrDevice() const;
};
} // namespace corvel
