#pragma once

namespace corvel
{
/** The time-stretch processor under SignalsmithStretcher: turns exactly m input frames into
    exactly e output frames per call, with pitch and formant controls. Once configured, nothing
    here may allocate or lock. */
class StretchProcessor
{
public:
    virtual ~StretchProcessor() = default;

    virtual void configure(int channels, int blockFrames, int intervalFrames, bool splitComputation) = 0;
    virtual void reset() = 0;
    virtual void process(const float* const* inputs, int inputFrames, float* const* outputs, int outputFrames) = 0;
    /** factor is a frequency ratio; tonalityLimit 0 means none. */
    virtual void setTransposeFactor(float factor, float tonalityLimit) = 0;
    /** With compensatePitch the formants stay put under a transpose and move only by factor. */
    virtual void setFormantFactor(float factor, bool compensatePitch) = 0;
    virtual void setFormantBase(float baseHz) = 0;
    /** In input frames. */
    virtual int inputLatency() const = 0;
    /** In output frames. */
    virtual int outputLatency() const = 0;
};
} // namespace corvel
