#pragma once

#include "corvel/audio/Stretcher.h"

#include <vector>

namespace corvel
{
/** The plain resampler: speed and pitch change together (Catmull-Rom interpolation). */
class ResampleStretcher final : public IStretcher
{
public:
    ResampleStretcher(int32_t sampleRate, const StretchParams& params);

    StretchSettings settings() const override { return stretchSettings; }
    int32_t sampleRate() const override { return rate; }
    void reset() override;
    void prime(float*, float*, int32_t) override {}
    void setParams(const StretchParams& params) override;
    int32_t inputWanted() const override;
    int32_t outputAvailable() const override;
    int32_t inputLatency() const override { return 0; }
    int32_t outputLatency() const override { return 0; }
    int32_t inputToOutput(int32_t frames) const override;
    int32_t outputToInput(int32_t frames) const override;
    double ratio() const override { return step; }
    int32_t framesBuffered() const override;
    int32_t push(const float* left, const float* right, int32_t frames) override;
    int32_t pull(float* left, float* right, int32_t frames) override;

    static constexpr int32_t kRingFrames = 16384;
    static constexpr int64_t kWrapFrames = 1048576; // a multiple of the ring, so indices survive

private:
    int64_t buffered() const;

    StretchSettings stretchSettings;
    int32_t rate;
    std::vector<float> ring[2];
    int64_t written = 0;
    double readPos = 0.0;
    double step = 1.0; // input frames per output frame
};
} // namespace corvel
