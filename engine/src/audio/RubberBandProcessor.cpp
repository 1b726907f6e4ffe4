#include "corvel/audio/RubberBandProcessor.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace corvel
{
namespace
{
using RB = RubberBand::RubberBandStretcher;

constexpr int kFeedFrames = 1024;     // Rubber Band is promised never more per process call
constexpr int kFifoFrames = 65536;    // holds the lead-adjusted surplus even at stretch 20
constexpr int kRetrieveFrames = 4096;
// A call whose output differs from the estimate by more than this is a real change of stretch,
// not the caller's rounding carry (which moves e by at most one frame).
constexpr double kJumpFrames = 2.0;
// The estimate follows the caller's e/m over about this many input frames.
constexpr double kSmoothingFrames = 1024.0;

struct EngineTuning
{
    int padMultiple; // reported input latency in units of Rubber Band's start pad
    int margin;      // FIFO reserve in output frames beyond the start delay
};

// Measured: the finer engine lags its input by about twice its start pad (times the ratio) plus
// 70 frames; the faster one by up to four pads times the ratio, and ~2300 frames at tiny ratios.
EngineTuning tuningFor(RubberBandEngine engine)
{
    return engine == RubberBandEngine::finer ? EngineTuning { 1, 512 } : EngineTuning { 3, 2304 };
}

RB::Options optionsFor(RubberBandEngine engine)
{
    // Crisp transients reset phases often enough to pull a held tone by a percent on the faster
    // engine; mixed keeps percussion sharp above the lows. High consistency lets the pitch move
    // smoothly note by note without the output rate drifting.
    return RB::OptionProcessRealTime | RB::OptionThreadingNever | RB::OptionPitchHighConsistency
           | RB::OptionTransientsMixed
           | RB::OptionChannelsTogether
           | (engine == RubberBandEngine::finer ? RB::OptionEngineFiner : RB::OptionEngineFaster);
}
} // namespace

RubberBandProcessor::RubberBandProcessor(int sampleRate, RubberBandEngine e) : rate(sampleRate), engine(e)
{
}

RubberBandProcessor::~RubberBandProcessor() = default;

void RubberBandProcessor::configure(int channels, int /*blockFrames*/, int /*intervalFrames*/,
                                    bool /*splitComputation*/)
{
    // Block and interval have no counterpart: Rubber Band chooses its own windows.
    const int chans = std::clamp(channels, 1, 2);
    rb = std::make_unique<RB>(static_cast<size_t>(std::max(1, rate)), static_cast<size_t>(chans),
                              optionsFor(engine), 1.0, 1.0);
    rb->setMaxProcessSize(kFeedFrames);
    startPad = static_cast<int>(rb->getPreferredStartPad());
    const int startDelay = static_cast<int>(rb->getStartDelay());
    const auto tuning = tuningFor(engine);
    margin = tuning.margin;
    inLatency = startPad * tuning.padMultiple;
    outLatency = startDelay + margin;
    for (int c = 0; c < 2; ++c)
    {
        fifo[c].assign(kFifoFrames, 0.0f);
        scratch[c].assign(kRetrieveFrames, 0.0f);
    }
    pitch = 1.0;
    formantFactor = 1.0;
    formantCompensate = false;
    appliedRatio = 1.0;
    reset();
}

void RubberBandProcessor::reset()
{
    if (rb)
        rb->reset();
    fifoRead = 0;
    fifoCount = 0;
    started = false;
    leadLeft = 0;
    underruns = 0;
}

void RubberBandProcessor::updateRatio(int inputFrames, int outputFrames)
{
    const double instant = static_cast<double>(outputFrames) / inputFrames;
    if (!started || std::abs(outputFrames - estimate * inputFrames) > kJumpFrames)
        estimate = instant;
    else
        estimate += (instant - estimate) * std::min(1.0, inputFrames / kSmoothingFrames);
    if (estimate != appliedRatio)
    {
        rb->setTimeRatio(estimate);
        appliedRatio = estimate;
    }
}

void RubberBandProcessor::collectOutput()
{
    const int chans = static_cast<int>(rb->getChannelCount());
    for (;;)
    {
        const int ready = rb->available();
        const int room = kFifoFrames - fifoCount;
        if (ready <= 0 || room <= 0)
            return;
        float* outs[2] = { scratch[0].data(), scratch[1].data() };
        const int got = static_cast<int>(
            rb->retrieve(outs, static_cast<size_t>(std::min({ ready, room, kRetrieveFrames }))));
        if (got <= 0)
            return;
        auto write = static_cast<size_t>((fifoRead + fifoCount) % kFifoFrames);
        const float* right = scratch[chans > 1 ? 1 : 0].data();
        for (size_t i = 0; i < static_cast<size_t>(got); ++i)
        {
            fifo[0][write] = scratch[0][i];
            fifo[1][write] = right[i];
            write = write + 1 == kFifoFrames ? 0 : write + 1;
        }
        fifoCount += got;
    }
}

void RubberBandProcessor::process(const float* const* inputs, int inputFrames, float* const* outputs,
                                  int outputFrames)
{
    const int chans = rb ? static_cast<int>(rb->getChannelCount()) : 0;
    if (!rb || inputFrames < 1)
    {
        for (int c = 0; c < std::max(1, chans) && outputFrames > 0; ++c)
            std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(outputFrames));
        return;
    }
    // A call that asks for nothing (a tiny push at a small stretch) still feeds its input but
    // says nothing about the ratio.
    if (outputFrames > 0)
        updateRatio(inputFrames, outputFrames);
    if (!started && outputFrames > 0)
    {
        started = true;
        // Rubber Band puts input frame j (counted from the caller's start pad) at output
        // startDelay + (j - startPad) × ratio; this lead moves it to j × ratio + the reported
        // total latency, inLatency × ratio + startDelay + margin.
        const double lead = (startPad + inLatency) * estimate + margin;
        leadLeft = std::max(0LL, std::llround(lead));
    }

    for (int offset = 0; offset < inputFrames; offset += kFeedFrames)
    {
        const int n = std::min(kFeedFrames, inputFrames - offset);
        const float* ins[2] = { inputs[0] + offset, inputs[chans > 1 ? 1 : 0] + offset };
        rb->process(ins, static_cast<size_t>(n), false);
        collectOutput();
    }

    int written = static_cast<int>(std::min<long long>(leadLeft, outputFrames));
    for (int c = 0; c < chans; ++c)
        std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(written));
    leadLeft -= written;

    const int fromFifo = std::min(fifoCount, outputFrames - written);
    for (int i = 0; i < fromFifo; ++i)
    {
        const auto at = static_cast<size_t>(fifoRead);
        outputs[0][written + i] = fifo[0][at];
        if (chans > 1)
            outputs[1][written + i] = fifo[1][at];
        fifoRead = fifoRead + 1 == kFifoFrames ? 0 : fifoRead + 1;
    }
    fifoCount -= fromFifo;
    written += fromFifo;

    if (written < outputFrames)
    {
        for (int c = 0; c < chans; ++c)
            std::memset(outputs[c] + written, 0, sizeof(float) * static_cast<size_t>(outputFrames - written));
        underruns += outputFrames - written;
    }
}

void RubberBandProcessor::setTransposeFactor(float factor, float /*tonalityLimit*/)
{
    // No counterpart for the tonality limit.
    if (!rb || !(factor > 0.0f))
        return;
    pitch = factor;
    rb->setPitchScale(pitch);
    applyFormant();
}

void RubberBandProcessor::setFormantFactor(float factor, bool compensatePitch)
{
    if (!rb || !(factor > 0.0f))
        return;
    if (compensatePitch != formantCompensate)
        rb->setFormantOption(compensatePitch ? RB::OptionFormantPreserved : RB::OptionFormantShifted);
    formantFactor = factor;
    formantCompensate = compensatePitch;
    applyFormant();
}

void RubberBandProcessor::applyFormant()
{
    // Rubber Band's formant scale is absolute: 0 leaves it to the preserve option. Without
    // compensation the formants ride on the transpose as well.
    if (std::abs(formantFactor - 1.0) < 1e-6)
        rb->setFormantScale(0.0);
    else
        rb->setFormantScale(formantCompensate ? formantFactor : formantFactor * pitch);
}

void RubberBandProcessor::setFormantBase(float)
{
    // No counterpart in Rubber Band; kept by the caller and ignored here.
}
} // namespace corvel
