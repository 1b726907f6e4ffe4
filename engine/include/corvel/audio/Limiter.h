#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace corvel
{
/** The master brickwall limiter: a short lookahead delay, the minimum needed gain over the
    lookahead window, an instant-attack envelope and two boxcar smoothers that together span the
    window, so the gain has fully fallen by the time a peak leaves the delay. */
class Limiter
{
public:
    Limiter();

    /** Sizes the rings for the rate (allocates; no block may render meanwhile). */
    void prepare(double rate);

    /** Ceiling -12..0 dB, release 10..1000 ms. Per block, audio thread. */
    void configure(bool on, float ceilingDb, float releaseMs, double rate) noexcept;

    void process(float& left, float& right) noexcept;

    /** Frames of lookahead: 2 ms at the rate, even, at least 2 (96 at 48000 Hz). */
    int lookahead() const { return lookaheadFrames; }

    static int lookaheadFor(double rate);

    /** Gain reduction of the last frame, dB (0 or below); any thread. */
    float reductionDb() const { return meter.load(std::memory_order_acquire); }

    /** Publishes the reduction of the last frame for the views; once per block. */
    void publishMeter() noexcept;

private:
    bool on = true;
    float ceiling = 1.0f, release = 0.0f;
    float mix = 1.0f, mixStep = 1.0f;
    int lookaheadFrames = 2, boxLength = 2;

    std::vector<float> delayL, delayR;
    int delayIndex = 0;

    // Monotonic ring of (needed gain, frame stamp): the front is the window minimum.
    std::vector<float> windowValues;
    std::vector<int64_t> windowStamps;
    int windowHead = 0, windowSize = 0;
    int64_t frame = 0;

    float envelope = 1.0f;
    std::vector<double> box1, box2;
    double sum1 = 0, sum2 = 0;
    int boxIndex = 0;
    float lastGain = 1.0f;
    // Frames in a row with nothing over the ceiling in the window and the envelope at 1; from
    // two smoother lengths on, the limiter is at rest and a frame costs only its delay.
    int64_t steadyFrames = 0;
    std::atomic<float> meter{ 0.0f };
};
} // namespace corvel
