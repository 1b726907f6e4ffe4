#include "corvel/audio/SignalsmithStretcher.h"

#include "corvel/audio/RubberBandProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvel
{
namespace
{
constexpr int32_t kMask = SignalsmithStretcher::kRingFrames - 1;

int32_t roundToInt(double v)
{
    const double r = std::nearbyint(v);
    return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}
} // namespace

SignalsmithStretcher::SignalsmithStretcher(int32_t sampleRate, const StretchParams& params)
    : SignalsmithStretcher(
        sampleRate, params,
        std::make_unique<RubberBandProcessor>(sampleRate, kPlayerRubberBandEngine,
                                              params.pitchMoves ? RubberBandPitch::moving : RubberBandPitch::steady))
{
}

SignalsmithStretcher::SignalsmithStretcher(int32_t sampleRate, const StretchParams& params,
                                           std::unique_ptr<StretchProcessor> processor)
    : proc(std::move(processor)), stretchSettings(stretchSettingsFor(sampleRate, params)), rate(sampleRate),
      stretch(params.stretch), lastPitch(std::numeric_limits<double>::quiet_NaN()),
      lastTonality(std::numeric_limits<float>::quiet_NaN()), lastFormant(std::numeric_limits<float>::quiet_NaN()),
      lastFormantBase(std::numeric_limits<float>::quiet_NaN())
{
    for (int c = 0; c < 2; ++c)
    {
        scratch[c].assign(kRingFrames, 0.0f);
        ring[c].assign(kRingFrames, 0.0f);
    }
    int block = static_cast<int>(static_cast<float>(sampleRate) * 0.12f);
    int interval = static_cast<int>(static_cast<float>(sampleRate) * 0.03f);
    if (params.sigBlock >= 1 && params.sigInterval >= 1)
    {
        block = std::max(64, params.sigBlock);
        interval = std::max(16, params.sigInterval);
    }
    proc->configure(2, block, interval, false);
    inLatency = proc->inputLatency();
    outLatency = proc->outputLatency();
    setParams(params);
}

bool SignalsmithStretcher::stretchIsZero() const { return std::abs(stretch) < 1e-9; }

void SignalsmithStretcher::reset()
{
    proc->reset();
    readIndex = 0;
    fillCount = 0;
    carry = 0.0;
}

void SignalsmithStretcher::setParams(const StretchParams& params)
{
    stretch = params.stretch;
    // Comparisons with the NaN starting values fail, so the first call applies everything.
    if (! (std::abs(params.pitch - lastPitch) <= 1e-6) || ! (std::abs(params.sigTonality - lastTonality) <= 1e-4f))
    {
        proc->setTransposeFactor(static_cast<float>(params.pitch), params.sigTonality);
        lastPitch = params.pitch;
        lastTonality = params.sigTonality;
    }
    if (! (std::abs(params.sigFormant - lastFormant) <= 1e-4f) || params.sigFormantComp != lastFormantComp)
    {
        proc->setFormantFactor(std::pow(2.0f, params.sigFormant / 12.0f), params.sigFormantComp);
        lastFormant = params.sigFormant;
        lastFormantComp = params.sigFormantComp;
    }
    if (! (std::abs(params.sigFormantBase - lastFormantBase) <= 0.001f))
    {
        proc->setFormantBase(params.sigFormantBase);
        lastFormantBase = params.sigFormantBase;
    }
}

int32_t SignalsmithStretcher::inputWanted() const
{
    const double s = stretchIsZero() ? 1.0 : stretch;
    return std::clamp(roundToInt(4096.0 / s), 1, kMaxPush);
}

int32_t SignalsmithStretcher::inputToOutput(int32_t frames) const { return roundToInt(frames * stretch); }

int32_t SignalsmithStretcher::outputToInput(int32_t frames) const
{
    return stretchIsZero() ? frames : roundToInt(frames / stretch);
}

double SignalsmithStretcher::ratio() const { return stretchIsZero() ? 1.0 : 1.0 / stretch; }

int32_t SignalsmithStretcher::framesBuffered() const
{
    // The processor's own buffering (Rubber Band and its FIFO) is inside its fixed latencies:
    // it keeps every input frame at the same delay, so counting its FIFO here would count twice.
    const int32_t out = outLatency + fillCount;
    return inLatency + (stretchIsZero() ? out : roundToInt(out / stretch));
}

int32_t SignalsmithStretcher::push(const float* left, const float* right, int32_t frames)
{
    if (left == nullptr || right == nullptr || frames < 1)
        return 0;
    const double s = stretchIsZero() ? 1.0 : std::max(0.0, stretch);
    const int32_t room = kRingFrames - fillCount;
    int32_t m = std::min(frames, kMaxPush);
    // Take only the frames whose output fits the ring, so no output is ever dropped and a
    // refused push leaves the carry alone: the long-run ratio stays exact across a full ring.
    if (m * s + carry > room)
        m = static_cast<int32_t>(std::floor((room - carry) / s));
    if (m < 1)
        return 0;
    const double b = m * s + carry;
    const double d = std::max(0.0, std::floor(b));
    const auto e = static_cast<int32_t>(std::min(d, static_cast<double>(room)));
    carry = b - e;

    const float* ins[2] = { left, right };
    float* outs[2] = { scratch[0].data(), scratch[1].data() };
    proc->process(ins, m, outs, e);
    for (int32_t i = 0; i < e; ++i)
    {
        const auto at = static_cast<size_t>((readIndex + fillCount + i) & kMask);
        ring[0][at] = scratch[0][static_cast<size_t>(i)];
        ring[1][at] = scratch[1][static_cast<size_t>(i)];
    }
    fillCount += e;
    return m;
}

int32_t SignalsmithStretcher::pull(float* left, float* right, int32_t frames)
{
    if (left == nullptr || right == nullptr || frames < 1)
        return 0;
    const int32_t n = std::min(fillCount, frames);
    for (int32_t i = 0; i < n; ++i)
    {
        const auto at = static_cast<size_t>((readIndex + i) & kMask);
        left[i] = ring[0][at];
        right[i] = ring[1][at];
    }
    readIndex = (readIndex + n) & kMask;
    fillCount -= n;
    return n;
}

void SignalsmithStretcher::prime(float* left, float* right, int32_t frames)
{
    if (left == nullptr || right == nullptr || frames < 1)
        return;
    const int32_t n = std::min(frames, kMaxPush);
    std::fill(left, left + n, 0.0f);
    std::fill(right, right + n, 0.0f);

    for (int32_t sent = 0; sent < inLatency;)
    {
        const int32_t k = std::max(1, std::min(n, inLatency - sent));
        push(left, right, k);
        sent += k;
    }

    int32_t pulled = 0;
    for (int round = 0; round < 4096 && pulled < outLatency; ++round)
    {
        if (fillCount > 0)
        {
            pulled += pull(left, right, std::min({ fillCount, outLatency - pulled, n }));
        }
        else
        {
            const int32_t k = std::min(n, inputWanted());
            std::fill(left, left + k, 0.0f);
            std::fill(right, right + k, 0.0f);
            push(left, right, k);
        }
    }

    while (fillCount > 0)
        pull(left, right, std::min(fillCount, n));
}
} // namespace corvel
