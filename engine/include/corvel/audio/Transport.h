#pragma once

#include <atomic>
#include <cstdint>

namespace corvel
{
/** One stretch of constant tempo: it rules from startSample until the next segment's. */
struct TempoSegment
{
    int64_t startSample = 0;
    double startBeat = 0.0;
    double bpm = 124.0;
};

/** One beat boundary inside an audio block. */
struct BeatTick
{
    int32_t offset = 0; // samples from the block start
    int64_t beat = 0;
    int64_t bar = 0;
    bool downbeat = false; // the beat starts a bar
};

/** The one clock: sample position, play state and the tempo map that turns samples into beats
    and bars (four beats each) and back.

    Only the audio thread (and prepare, while no audio runs) writes the tempo map. Every other
    thread hands its wishes over through atomics that the audio thread takes at the next block:
    a new tempo, and the fold of the map to one segment that starting play asks for. Readers on
    other threads retry a lookup that overlapped a write, so they never see a half-written
    segment, and the audio thread never waits for them. */
class Transport
{
public:
    static constexpr int32_t kMaxSegments = 512;
    static constexpr double kMinBpm = 40.0;
    static constexpr double kMaxBpm = 300.0;
    static constexpr double kDefaultBpm = 124.0;
    static constexpr double kDefaultSampleRate = 48000.0;

    /** syncMode values. */
    static constexpr int32_t kSyncInternal = 0;
    static constexpr int32_t kSyncDriven = 1;        // driven from outside: setPlaying, setTempo, advance do nothing
    static constexpr int32_t kSyncExternalClock = 2; // the MIDI router follows an external clock

    Transport();

    std::atomic<double> sampleRate{ kDefaultSampleRate };
    std::atomic<int64_t> position{ 0 }; // first sample of the next block
    std::atomic<bool> playing{ false };
    std::atomic<int64_t> startOffset{ 0 };
    std::atomic<int32_t> startCount{ 0 }; // grows each time play starts from stopped
    std::atomic<int32_t> syncMode{ kSyncInternal };
    std::atomic<double> pendingBpm{ 0.0 }; // requested tempo not yet applied; 0 = none

    /** Audio thread, after each block: moves the position on while playing. */
    void advance(int samples);

    /** Audio thread, first thing in each block: applies a requested tempo at the block's first
        sample, and folds the map when play has just started. */
    void applyPendingTempo();

    /** Any thread: asks for a tempo (clamped to 40..300) from the next block on; a later request
        before that block replaces an earlier one. */
    void setTempo(double bpm);

    /** Starting from stopped restarts at sample 0 with the map folded to one segment at the
        current tempo (the next block settles both, whatever a block still running does to the
        position); stopping keeps the position. */
    void setPlaying(bool on);
    bool isPlaying() const { return playing.load(); }

    void setPosition(int64_t samples);

    /** Device start or offline render, while no block runs: new rate, position 0, and the map
        folded to one segment at the newest tempo. The play state is kept. */
    void prepare(double rate);

    double tempo() const;
    /** The tempo asked for when a block has still to take it (none does while no device runs),
        else the one playing. */
    double newestTempo() const
    {
        const double pending = pendingBpm.load();
        return pending > 0.0 ? pending : tempo();
    }
    double samplesPerBeat() const;
    double samplesPerBar() const;

    TempoSegment segmentAt(int64_t sample) const;
    double beatAt(int64_t sample) const;
    int64_t barAt(int64_t sample) const;
    /** The first bar that starts at or after the sample. */
    int64_t nextBarAt(int64_t sample) const;
    int64_t sampleAtBeat(double beat) const;
    int64_t sampleAtBar(int64_t bar) const;

    /** Audio thread: the beat boundaries that fall in [blockStart, blockStart + length), placed
        with the segment in force at blockStart. Returns how many were written to out. */
    int32_t beatsInBlock(int64_t blockStart, int32_t length, BeatTick* out, int32_t capacity) const;

    int32_t segmentCount() const;
    TempoSegment segment(int32_t index) const;

private:
    struct StoredSegment
    {
        std::atomic<int64_t> startSample{ 0 };
        std::atomic<double> startBeat{ 0.0 };
        std::atomic<double> bpm{ kDefaultBpm };
    };

    StoredSegment segments[kMaxSegments];
    std::atomic<int32_t> count{ 1 };
    std::atomic<uint32_t> mapVersion{ 0 }; // odd while the map is being written
    std::atomic<bool> foldPending{ false };

    struct Lookup
    {
        TempoSegment segment;
        double samplesPerBeat = 0.0;
    };

    template <typename Walk>
    Lookup readMap(Walk&& walk) const;
    template <typename Key>
    Lookup lookupBy(std::atomic<Key> StoredSegment::*field, Key key) const;
    Lookup lookupBySample(int64_t sample) const;
    Lookup lookupByBeat(double beat) const;

    void beginWrite();
    void endWrite();
    void writeSegment(int32_t index, const TempoSegment& s);
    void foldTo(double bpm);
};
} // namespace corvel
