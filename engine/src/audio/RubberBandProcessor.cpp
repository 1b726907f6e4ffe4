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

constexpr int kFeedFrames = 1024;  // Rubber Band is promised never more per process call
constexpr int kFifoFrames = 65536; // holds the lead-adjusted surplus even at stretch 20
constexpr int kRetrieveFrames = 4096;
// A call whose output differs from the estimate by more than this is a real change of stretch,
// not the caller's rounding carry (which moves e by at most one frame).
constexpr double kJumpFrames = 2.0;
// The estimate of the caller's ratio weighs about this many recent input frames.
constexpr double kWindowFrames = 16384.0;
// Owed output beyond this turns the trim on; it stays on until the debt is paid.
constexpr double kOwedLimit = 16.0;
// The highest pitch factor the resampler is grown for (an octave up; beyond, the first such
// transpose allocates once). Each octave more costs the feeder about 15 ms per stretcher built.
constexpr double kMaxGrownPitch = 2.0;
// Measured at 48 kHz: the grown resampler delays the output by this many frames at pitch 1 (both
// engines), inversely with the pitch, beyond the start delay Rubber Band reports. A steady
// stretcher at pitch 1 bypasses the resampler and has no such delay (measured: its sound comes
// 60-66 frames before a moving one's at stretches 0.5 to 1.2).
constexpr double kGrownResamplerDelay = 62.0;
// A tempo change of half a percent for a moment is not heard; it pays 16 frames back in 3200.
constexpr double kTrim = 0.005;

struct EngineTuning
{
    int padMultiple; // reported input latency in units of Rubber Band's start pad
    int margin;      // FIFO reserve in output frames beyond the start delay
};

// Measured: the finer engine lags its input by about twice its start pad (times the ratio) plus
// 70 frames; the faster one by up to four pads times the ratio, and ~2300 frames at tiny ratios.
// The faster engine's long window doubles its pad (2048 frames at 48 kHz), and the same reserve
// keeps it from running dry from stretch 0.1 up.
EngineTuning tuningFor(RubberBandEngine engine)
{
    return engine == RubberBandEngine::finer ? EngineTuning{ 1, 512 } : EngineTuning{ 3, 2304 };
}

RB::Options optionsFor(RubberBandEngine engine, RubberBandPitch pitch, RubberBandWindow window)
{
    // Crisp transients reset phases often enough to pull a held tone by a percent on the faster
    // engine; mixed keeps percussion sharp above the lows. High consistency lets the pitch move
    // smoothly note by note without the output rate drifting.
    return RB::OptionProcessRealTime | RB::OptionThreadingNever
           | (pitch == RubberBandPitch::moving ? RB::OptionPitchHighConsistency : RB::OptionPitchHighSpeed)
           | RB::OptionTransientsMixed | RB::OptionChannelsTogether
           | (engine == RubberBandEngine::finer ? RB::OptionEngineFiner : RB::OptionEngineFaster)
           | (window == RubberBandWindow::longWindow ? RB::OptionWindowLong : RB::OptionWindowStandard);
}
} // namespace

RubberBandWindow rubberBandWindowFor(int blockFrames)
{
    return blockFrames >= kLongWindowFromFrames ? RubberBandWindow::longWindow : RubberBandWindow::standard;
}

RubberBandProcessor::RubberBandProcessor(int sampleRate, RubberBandEngine e, RubberBandPitch p)
    : rate(sampleRate), engine(e), pitchKind(p)
{
}

RubberBandProcessor::~RubberBandProcessor() = default;

void RubberBandProcessor::configure(int channels, int blockFrames, int /*intervalFrames*/, bool /*splitComputation*/)
{
    // The interval has no counterpart: Rubber Band sets its own hop from the window and ratio.
    window = rubberBandWindowFor(blockFrames);
    const int chans = std::clamp(channels, 1, 2);
    rb = std::make_unique<RB>(static_cast<size_t>(std::max(1, rate)), static_cast<size_t>(chans),
                              optionsFor(engine, pitchKind, window), 1.0, 1.0);
    rb->setMaxProcessSize(kFeedFrames);
    startPad = static_cast<int>(rb->getPreferredStartPad());
    startDelay = static_cast<int>(rb->getStartDelay());
    const auto tuning = tuningFor(engine);
    margin = tuning.margin;
    inLatency = startPad * tuning.padMultiple;
    outLatency = startDelay + margin;
    for (int c = 0; c < 2; ++c)
    {
        fifo[c].assign(kFifoFrames, 0.0f);
        scratch[c].assign(kRetrieveFrames, 0.0f);
    }
    silence.assign(kFeedFrames, 0.0f);
    growBuffers();
    pitch = 1.0;
    formantFactor = 1.0;
    formantCompensate = false;
    estimate = 1.0;
    appliedRatio = 1.0;
    ratioSets = 0;
    reset();
}

void RubberBandProcessor::growBuffers()
{
    // Rubber Band reallocates its output buffer whenever the time ratio rises past the largest
    // it has seen, and its resampler's filter whenever the pitch rises past the highest (in
    // each of the resampler's two states). Visiting the largest stretch and an octave up
    // here, off the audio thread, leaves nothing to grow in play. The tiny ratios that change
    // Rubber Band's window are not visited: that would change its delay for good.
    struct Visit
    {
        double ratio, pitch;
        int chunks;
    };
    static constexpr Visit kVisits[]
        = { { 20.0, 1.0, 1 }, { 1.0, kMaxGrownPitch, 4 }, { 1.0, kMaxGrownPitch * 0.999, 4 } };
    for (const auto& visit : kVisits)
    {
        if (pitchKind == RubberBandPitch::steady && visit.pitch != 1.0)
            continue; // never transposed
        rb->setTimeRatio(visit.ratio);
        rb->setPitchScale(visit.pitch);
        for (int i = 0; i < visit.chunks; ++i)
        {
            const float* ins[2] = { silence.data(), silence.data() };
            rb->process(ins, static_cast<size_t>(kFeedFrames), false);
            float* outs[2] = { scratch[0].data(), scratch[1].data() };
            while (rb->available() > 0)
                rb->retrieve(outs, static_cast<size_t>(std::min(rb->available(), kRetrieveFrames)));
        }
    }
    rb->reset();
    rb->setTimeRatio(1.0); // what configure records as applied
    rb->setPitchScale(1.0);
}

void RubberBandProcessor::reset()
{
    // The stream starts afresh as after configure; ratio, pitch and formants stay as set.
    if (rb)
        rb->reset();
    fifoRead = 0;
    fifoCount = 0;
    started = false;
    leadLeft = 0;
    underruns = 0;
    windowIn = 0.0;
    windowOut = 0.0;
    owed = 0.0;
    trim = 0.0;
}

void RubberBandProcessor::setRatio(double ratio)
{
    if (ratio == appliedRatio)
        return;
    rb->setTimeRatio(ratio);
    appliedRatio = ratio;
    ++ratioSets;
}

void RubberBandProcessor::trackRatio(int inputFrames, int outputFrames)
{
    // Until a call asks for output there is nothing to learn the ratio from.
    if (! started && outputFrames == 0)
        return;
    const bool change = ! started || std::abs(outputFrames - estimate * inputFrames) > kJumpFrames;
    if (change)
        windowIn = windowOut = 0.0;
    windowIn += inputFrames;
    windowOut += outputFrames;
    if (windowIn > kWindowFrames)
    {
        const double keep = kWindowFrames / windowIn;
        windowIn *= keep;
        windowOut *= keep;
    }
    estimate = windowOut / windowIn;

    double wantedTrim = trim;
    if (std::abs(owed) > kOwedLimit)
        wantedTrim = owed > 0.0 ? kTrim : -kTrim;
    else if (owed * trim <= 0.0)
        wantedTrim = 0.0; // paid back
    const double base = appliedRatio / (1.0 + trim);
    const bool drifted = std::abs(estimate - base) > 0.5 * kTrim * estimate;
    if (change || drifted || wantedTrim != trim)
    {
        trim = wantedTrim;
        setRatio(estimate * (1.0 + trim));
    }
}

void RubberBandProcessor::startStream(const float* const* inputs, int inputFrames)
{
    started = true;
    // Rubber Band fades in and partly drops the first frames it is given: the caller's first
    // sound needs Rubber Band's start pad of silence before it. A stream that starts with
    // silence (a primed one) brings its own. Pad and delay are read at the ratio and pitch set.
    const int pad = static_cast<int>(rb->getPreferredStartPad());
    const int delay = static_cast<int>(rb->getStartDelay());
    const bool stereo = rb->getChannelCount() > 1;
    int silent = 0;
    while (silent < std::min(pad, inputFrames) && inputs[0][silent] == 0.0f && (! stereo || inputs[1][silent] == 0.0f))
        ++silent;
    const int padFed = pad - silent;
    for (int fed = 0; fed < padFed; fed += kFeedFrames)
    {
        const float* ins[2] = { silence.data(), silence.data() };
        rb->process(ins, static_cast<size_t>(std::min(kFeedFrames, padFed - fed)), false);
    }
    // Rubber Band puts the caller's frame j at output (j + padFed - pad) × ratio + delay, plus
    // the grown resampler's delay; the lead moves it to j × ratio + the reported total latency,
    // inLatency × ratio + outLatency.
    const double resamplerDelay = pitchKind == RubberBandPitch::moving ? kGrownResamplerDelay / pitch : 0.0;
    const double lead = (inLatency + pad - padFed) * appliedRatio + outLatency - delay - resamplerDelay;
    leadLeft = std::max(0LL, std::llround(lead));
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
        const int got
            = static_cast<int>(rb->retrieve(outs, static_cast<size_t>(std::min({ ready, room, kRetrieveFrames }))));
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

void RubberBandProcessor::feed(const float* const* inputs, int frames)
{
    const bool stereo = rb->getChannelCount() > 1;
    for (int offset = 0; offset < frames; offset += kFeedFrames)
    {
        const int n = std::min(kFeedFrames, frames - offset);
        const float* ins[2] = { inputs[0] + offset, inputs[stereo ? 1 : 0] + offset };
        rb->process(ins, static_cast<size_t>(n), false);
        collectOutput();
    }
}

void RubberBandProcessor::process(const float* const* inputs, int inputFrames, float* const* outputs, int outputFrames)
{
    const int chans = rb ? static_cast<int>(rb->getChannelCount()) : 0;
    if (! rb || inputFrames < 1)
    {
        for (int c = 0; c < std::max(1, chans) && outputFrames > 0; ++c)
            std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(outputFrames));
        return;
    }
    trackRatio(inputFrames, outputFrames);
    if (! started)
        startStream(inputs, inputFrames);
    feed(inputs, inputFrames);
    owed += outputFrames - appliedRatio * inputFrames;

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
    // No counterpart for the tonality limit. Without high consistency Rubber Band rebuilds its
    // analysis on every pitch change (seen allocating), which the audio thread must never do:
    // a steady stretcher stays at pitch 1 until the voice swaps in one for a moving pitch.
    if (! rb || ! (factor > 0.0f) || pitchKind == RubberBandPitch::steady)
        return;
    pitch = factor;
    rb->setPitchScale(pitch);
    applyFormant();
}

void RubberBandProcessor::setFormantFactor(float factor, bool compensatePitch)
{
    if (! rb || ! (factor > 0.0f))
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
