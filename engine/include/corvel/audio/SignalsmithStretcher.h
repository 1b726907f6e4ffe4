#pragma once

#include "corvel/audio/StretchProcessor.h"
#include "corvel/audio/Stretcher.h"

#include <memory>
#include <vector>

namespace corvel
{
/** The time-stretching stretcher: pitch and tempo apart. Wraps one two-channel processor that
    turns m input frames into exactly e output frames, with an output ring, a fractional carry
    that keeps the long-run ratio exact, and a warm-up that absorbs the processor's latency. */
class SignalsmithStretcher final : public IStretcher
{
public:
    /** On our Rubber Band processor with the players' engine. */
    SignalsmithStretcher(int32_t sampleRate, const StretchParams& params);
    /** On the given processor, which the stretcher configures and owns. */
    SignalsmithStretcher(int32_t sampleRate, const StretchParams& params, std::unique_ptr<StretchProcessor> processor);

    StretchSettings settings() const override { return stretchSettings; }
    int32_t sampleRate() const override { return rate; }
    void reset() override;
    void prime(float* left, float* right, int32_t frames) override;
    void setParams(const StretchParams& params) override;
    int32_t inputWanted() const override;
    int32_t outputAvailable() const override { return fillCount; }
    int32_t inputLatency() const override { return inLatency; }
    int32_t outputLatency() const override { return outLatency; }
    int32_t inputToOutput(int32_t frames) const override;
    int32_t outputToInput(int32_t frames) const override;
    double ratio() const override;
    int32_t framesBuffered() const override;
    int32_t push(const float* left, const float* right, int32_t frames) override;
    int32_t pull(float* left, float* right, int32_t frames) override;

    StretchProcessor& processor() { return *proc; }

    static constexpr int32_t kRingFrames = 16384;
    static constexpr int32_t kMaxPush = 4096;

private:
    bool stretchIsZero() const;

    std::unique_ptr<StretchProcessor> proc;
    StretchSettings stretchSettings;
    int32_t rate;
    double stretch = 1.0;

    double lastPitch;
    float lastTonality;
    float lastFormant;
    bool lastFormantComp = false;
    float lastFormantBase;

    std::vector<float> scratch[2];
    std::vector<float> ring[2];
    int32_t readIndex = 0;
    int32_t fillCount = 0;
    double carry = 0.0;

    int32_t inLatency = 0;
    int32_t outLatency = 0;
};
} // namespace corvel
