#pragma once
// The rig's sample clock while the full transport with its tempo map is not part of the build:
// one tempo segment re-anchored at every tempo change, the play flag, and the beat boundaries of
// a block. Member names follow the transport's, so the rig can swap it in without touching callers.

#include <atomic>
#include <cstdint>

namespace corvel
{
class BeatClock
{
public:
    /** One beat boundary inside an audio block. */
    struct Tick
    {
        std::int32_t offset = 0; // samples from the block start
        std::int64_t beat = 0;
        std::int64_t bar = 0;
        bool downbeat = false;
    };

    static constexpr double kMinBpm = 40.0, kMaxBpm = 300.0, kStartBpm = 124.0;

    std::atomic<std::int64_t> position{ 0 };
    std::atomic<bool> playing{ false };

    /** Device start: the rate, position 0, the tempo kept. */
    void prepare(double rate);

    /** Any thread: clamped to 40..300 and applied at the next block. */
    void setTempo(double bpm);

    /** Audio thread, first thing in a block. */
    void applyPendingTempo();

    /** Starting from stopped restarts at sample 0; stopping keeps the position. */
    void setPlaying(bool on);

    /** Audio thread, after each block; only while playing. */
    void advance(int samples);

    double tempo() const { return bpm.load(); }
    double rate() const { return sampleRate.load(); }
    double samplesPerBeat() const;
    double beatAt(std::int64_t sample) const;

    /** The beat boundaries in [start, start + length), at most capacity of them. */
    int beatsInBlock(std::int64_t start, int length, Tick* out, int capacity) const;

private:
    std::atomic<double> sampleRate{ 48000.0 };
    std::atomic<double> bpm{ kStartBpm };
    std::atomic<double> pendingBpm{ 0.0 };
    std::atomic<std::int64_t> anchorSample{ 0 };
    std::atomic<double> anchorBeat{ 0.0 };
};
} // namespace corvel
