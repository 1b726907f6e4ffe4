#pragma once

#include "corvel/audio/Param.h"
#include "corvel/audio/Transport.h"

#include <atomic>
#include <cstdint>

namespace corvel
{
/** The metronome: a short raised-cosine burst at every beat while the transport plays,
    1800 Hz on bar lines and 1200 Hz on the other beats. */
struct Click
{
    static constexpr float kBarHz = 1800.0f, kBeatHz = 1200.0f;
    static constexpr double kBurstSeconds = 0.018;
    static constexpr int kMaxBeatsPerBlock = 32;

    std::atomic<bool> enabled{ false };
    Param<float> level{ 0.5f };
    double sampleRate = 48000.0;
    std::int32_t length = 864;
    std::int32_t remaining = 0;
    float phase = 0.0f;
    float frequency = kBeatHz;

    /** Device start (no callback running): the burst length follows the rate, nothing rings. */
    void prepare(double rate);

    /** Audio thread. Writes the click into left and right, which it clears first. A stopped
        transport starts no burst, but one already ringing finishes. False when it wrote nothing. */
    bool render(const Transport& transport, std::int64_t blockStart, int numSamples, float* left, float* right);
};
} // namespace corvel
