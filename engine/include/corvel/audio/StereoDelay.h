#pragma once

#include "corvel/audio/ChannelFilter.h"

#include <cstdint>
#include <vector>

namespace corvel
{
/** The master delay: a stereo feedback delay of up to 4 s whose repeats pass a channel filter,
    straight or ping-pong. */
class StereoDelay
{
public:
    static constexpr float kMaxMs = 4000.0f;

    /** The note values of the synced steps 0..6 and their labels. */
    static double stepBeats(int step);
    static const char* stepLabel(int step);

    /** The feel factors (0 straight, 1 triplet, 2 dotted) and their labels ("" for straight). */
    static double feelFactor(int feel);
    static const char* feelLabel(int feel);

    /** The delay time in ms: synced to the tempo (norm picks one of seven steps, at most 4000 ms),
        or free from 1 to 4000 ms on a logarithmic scale. */
    static double timeMs(float norm, bool sync, int feel, double bpm);

    StereoDelay();

    /** Sizes the rings for the rate (allocates; no block may render meanwhile). */
    void prepare(double rate);

    /** Per block: time, feedback (held at 0.95), ping-pong and the repeats' filter. */
    void configure(double ms, float feedback, bool pingPong, const ChannelFilter::Settings& eq, double rate) noexcept;

    /** One frame of the send in; the delayed frame out. */
    void process(float inL, float inR, float& outL, float& outR) noexcept;

    int32_t lengthFrames() const { return length; }

private:
    std::vector<float> ringL, ringR;
    int32_t write = 0, length = 1;
    float feedback = 0.0f;
    bool pingPong = false;
    ChannelFilter filter;
};
} // namespace corvel
