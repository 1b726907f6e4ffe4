#pragma once

#include "corvel/audio/StretchProcessor.h"

#include <memory>
#include <vector>

namespace RubberBand
{
class RubberBandStretcher;
}

namespace corvel
{
enum class RubberBandEngine
{
    finer,  // R3: better sound, about three times the CPU
    faster, // R2
};

/** Whether the stretcher's pitch may move. Smooth pitch changes need Rubber Band's resampler on
    every chunk, even at pitch 1, which is about half of a stretched player's cost; a steady
    stretcher skips it and stays at pitch 1 (it ignores transposes). */
enum class RubberBandPitch
{
    steady,
    moving,
};

/** Rubber Band's analysis window, chosen once per stretcher (it cannot change afterwards).
    Its short window is not offered: on the faster engine it widens by itself below stretch
    0.37 (a loop played 2.7 times faster or more), which reallocates on the audio thread and
    moves the stretcher's delay for good; a stretcher grown for it beforehand plays late. */
enum class RubberBandWindow
{
    standard,
    longWindow, // smoother on held notes, about 4000 frames more delay at 48 kHz
};

/** WINDOW's stored block length, in frames, onto Rubber Band's windows. The threshold keeps
    every value a project already holds meaningful: twice the default block of 4096 or more
    is the long window; everything below, with the default and the automatic 0.12 s block a
    stored 0 asks for, the standard one, which is how such projects have always sounded. */
constexpr int kLongWindowFromFrames = 8192;
RubberBandWindow rubberBandWindowFor(int blockFrames);

/** The engine players stretch with: the finer one cannot carry eight stretched players in half
    of a 256-frame block at 48 kHz on one core (see bench_stretch). */
constexpr RubberBandEngine kPlayerRubberBandEngine = RubberBandEngine::faster;

/** A StretchProcessor on Rubber Band's real-time stretcher. Rubber Band hands out a variable
    amount of audio per call; it is collected in a preallocated FIFO from which each call takes
    exactly the frames asked for. Rubber Band's time ratio is set only on a real change of
    stretch, never on the caller's per-call rounding: a running count of the output handed out
    against what Rubber Band was asked to make steers a small trim of the ratio, so the long-run
    ratio stays exact with a handful of ratio changes. Each stream starts with Rubber Band's
    start pad fed internally and a lead of silence that keeps the FIFO from running dry and
    makes the delay equal to the reported latencies, whether or not the caller primes. */
class RubberBandProcessor final : public StretchProcessor
{
public:
    RubberBandProcessor(int sampleRate, RubberBandEngine engine, RubberBandPitch pitch = RubberBandPitch::moving);
    ~RubberBandProcessor() override;

    /** The block picks the window (rubberBandWindowFor); the interval has no counterpart. */
    void configure(int channels, int blockFrames, int intervalFrames, bool splitComputation) override;
    void reset() override;
    void process(const float* const* inputs, int inputFrames, float* const* outputs, int outputFrames) override;
    void setTransposeFactor(float factor, float tonalityLimit) override;
    void setFormantFactor(float factor, bool compensatePitch) override;
    void setFormantBase(float baseHz) override;
    int inputLatency() const override { return inLatency; }
    int outputLatency() const override { return outLatency; }

    /** Output frames handed out as silence because Rubber Band had not caught up (outside the
        stream's lead); zero in steady use. */
    long long underrunFrames() const { return underruns; }
    /** Rubber Band's time ratio as last set, and how often it was set since configure. */
    double timeRatio() const { return appliedRatio; }
    RubberBandWindow windowInUse() const { return window; }
    long long ratioChanges() const { return ratioSets; }

private:
    void trackRatio(int inputFrames, int outputFrames);
    void setRatio(double ratio);
    void startStream(const float* const* inputs, int inputFrames);
    void growBuffers();
    void feed(const float* const* inputs, int frames);
    void applyFormant();
    void collectOutput();

    int rate;
    RubberBandEngine engine;
    RubberBandPitch pitchKind;
    RubberBandWindow window = RubberBandWindow::standard;
    std::unique_ptr<RubberBand::RubberBandStretcher> rb;
    int startPad = 0;
    int startDelay = 0;
    int inLatency = 0;
    int outLatency = 0;
    int margin = 0;

    std::vector<float> fifo[2];
    int fifoRead = 0;
    int fifoCount = 0;
    std::vector<float> scratch[2];
    std::vector<float> silence;

    bool started = false;
    long long leadLeft = 0;
    long long underruns = 0;

    // The caller's e/m over a window of recent calls; restarted on a real change of stretch.
    double windowIn = 0.0;
    double windowOut = 0.0;
    double estimate = 1.0;
    // Output frames handed out beyond what Rubber Band was asked to make for the same input.
    double owed = 0.0;
    double trim = 0.0; // the relative trim in force: 0 or ±kTrim
    double appliedRatio = 1.0;
    long long ratioSets = 0;

    double pitch = 1.0;
    double formantFactor = 1.0;
    bool formantCompensate = false;
};
} // namespace corvel
