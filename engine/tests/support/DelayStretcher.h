#pragma once
// A stand-in for a time-stretcher with a known latency: it changes neither speed nor pitch and
// hands every pushed frame back exactly `latency` output frames later. It reports whatever
// settings it is built with, so a voice takes it as the stretcher it asked the feeder for.

#include "corvel/audio/Stretcher.h"

#include <algorithm>
#include <vector>

namespace corvel::test
{
class DelayStretcher final : public IStretcher
{
public:
    static constexpr int32_t kCapacity = 32768;

    DelayStretcher(StretchSettings reported, int32_t latencyFrames)
        : reportedSettings(reported), latency(latencyFrames), fifoL((size_t) kCapacity), fifoR((size_t) kCapacity)
    {
        reset();
    }

    StretchSettings settings() const override { return reportedSettings; }
    int32_t sampleRate() const override { return reportedSettings.sampleRate; }
    void reset() override
    {
        // The delay line starts full of silence: what is pushed now comes out `latency` later.
        std::fill(fifoL.begin(), fifoL.end(), 0.0f);
        std::fill(fifoR.begin(), fifoR.end(), 0.0f);
        readIndex = 0;
        count = latency;
    }
    void prime(float*, float*, int32_t) override {}
    void setParams(const StretchParams&) override {}
    int32_t inputWanted() const override { return std::clamp(latency + 4096 - count, 0, 4096); }
    int32_t outputAvailable() const override { return count; }
    int32_t inputLatency() const override { return 0; }
    int32_t outputLatency() const override { return latency; }
    int32_t inputToOutput(int32_t frames) const override { return frames; }
    int32_t outputToInput(int32_t frames) const override { return frames; }
    double ratio() const override { return 1.0; }
    int32_t framesBuffered() const override { return count; }
    int32_t push(const float* left, const float* right, int32_t frames) override
    {
        const int32_t taken = std::min(frames, kCapacity - count);
        for (int32_t i = 0; i < taken; ++i)
        {
            const auto at = (size_t) ((readIndex + count + i) % kCapacity);
            fifoL[at] = left[i];
            fifoR[at] = right[i];
        }
        count += taken;
        return taken;
    }
    int32_t pull(float* left, float* right, int32_t frames) override
    {
        const int32_t given = std::min(frames, count);
        for (int32_t i = 0; i < given; ++i)
        {
            const auto at = (size_t) ((readIndex + i) % kCapacity);
            left[i] = fifoL[at];
            right[i] = fifoR[at];
        }
        readIndex = (readIndex + given) % kCapacity;
        count -= given;
        return given;
    }

private:
    StretchSettings reportedSettings;
    int32_t latency;
    std::vector<float> fifoL, fifoR;
    int32_t readIndex = 0;
    int32_t count = 0;
};
} // namespace corvel::test
