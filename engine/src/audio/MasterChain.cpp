#include "corvel/audio/MasterChain.h"

#include "corvel/audio/MasterState.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace corvel
{
namespace
{
constexpr float kIdleLevel = 1.0e-6f;

bool silent(const float* l, const float* r, int frames) noexcept
{
    if (l == nullptr || r == nullptr)
        return true;
    for (int i = 0; i < frames; ++i)
        if (l[i] != 0.0f || r[i] != 0.0f)
            return false;
    return true;
}

// Counts the frames an effect has been silent in and out; true once it has been so for `settle`.
bool settles(int64_t& quietFrames, bool busSilent, float loudest, int frames, int64_t settle) noexcept
{
    quietFrames = busSilent && loudest < kIdleLevel ? quietFrames + frames : 0;
    return quietFrames >= settle;
}

// Runs one send effect over its bus (unless it sleeps and the bus is silent) and adds its return.
template <typename Effect>
void runSend(Effect& effect, const float* busL, const float* busR, bool busSilent, float returnLevel, float* outL,
             float* outR, int frames, bool& asleep, int64_t& quietFrames, int64_t settle) noexcept
{
    if (busSilent && asleep)
        return;
    float loudest = 0.0f;
    for (int i = 0; i < frames; ++i)
    {
        float l, r;
        effect(busSilent ? 0.0f : busL[i], busSilent ? 0.0f : busR[i], l, r);
        loudest = std::max({ loudest, std::abs(l), std::abs(r) });
        outL[i] += l * returnLevel;
        outR[i] += r * returnLevel;
    }
    asleep = settles(quietFrames, busSilent, loudest, frames, settle);
}

float clampUnit(float v) noexcept { return std::clamp(v, -1.0f, 1.0f); }

ChannelFilter::Settings masterFilterSettings(float position, float resonance)
{
    ChannelFilter::Settings s;
    if (position < 0.0f)
    {
        s.lpFreq = 20000.0f * std::pow(0.004f, -position);
        s.lpRes = resonance;
    }
    else
    {
        s.hpFreq = 20.0f * std::pow(400.0f, position);
        s.hpRes = resonance;
    }
    return s;
}

} // namespace

MasterChain::MasterChain() { prepare(48000.0, 512); }

void MasterChain::prepare(double newRate, int maxBlock)
{
    rate = newRate;
    maxFrames = std::max(1, maxBlock);
    delayLine.prepare(rate);
    filter.clearState();
    plate.prepare(rate);
    limiterStage.prepare(rate);
    clipStage.reset();
    const auto bypassFrames = (size_t) std::max(1, latency());
    bypassL.assign(bypassFrames, 0.0f);
    bypassR.assign(bypassFrames, 0.0f);
    bypassIndex = 0;
    delayAsleep = reverbAsleep = true;
    delayQuietFrames = reverbQuietFrames = 0;
    configured = false; // the stages were set back: the next block configures them whole
}

MasterChain::Settings MasterChain::settingsOf(const MasterState& m, double bpm)
{
    const auto on = [](const auto& flag) { return flag.load(std::memory_order_relaxed) ? 1.0 : 0.0; };
    return { m.filterPos.smoothed,
             m.filterRes.smoothed,
             m.delayTimeNorm.smoothed,
             on(m.delaySync),
             double(m.delayFeel.load(std::memory_order_relaxed)),
             bpm,
             m.delayFeedback.smoothed,
             on(m.delayPingPong),
             m.eqHpFreq.smoothed,
             m.eqHpRes.smoothed,
             m.eqLpFreq.smoothed,
             m.eqLpRes.smoothed,
             m.eqMidFreq.smoothed,
             m.eqMidGainDb.smoothed,
             m.eqLowGainDb.smoothed,
             m.eqHighGainDb.smoothed,
             m.delayReturn.smoothed,
             m.reverbDecay.smoothed,
             m.reverbSize.smoothed,
             m.reverbDamp.smoothed,
             m.reverbReturn.smoothed,
             on(m.sidechainOn),
             m.scThresholdDb.smoothed,
             m.scRatio.smoothed,
             m.scAttackMs.smoothed,
             m.scReleaseMs.smoothed,
             on(m.clipOn),
             m.clipDriveDb.smoothed,
             m.clipCeilingDb.smoothed,
             m.clipSoft.smoothed,
             on(m.compOn),
             m.compThresholdDb.smoothed,
             m.compRatio.smoothed,
             m.compAttackMs.smoothed,
             m.compReleaseMs.smoothed,
             m.compMakeupDb.smoothed,
             m.compMix.smoothed,
             on(m.limitOn),
             m.limitCeilingDb.smoothed,
             m.limitReleaseMs.smoothed };
}

void MasterChain::configure(MasterState& m, int frames, double bpm) noexcept
{
    m.forEachParam([frames](Param<float>& p) { p.advance(frames); });
    // Every stage's settings follow from these alone: while none of them moves (a mix at rest,
    // a settled knob) the stages keep what they were given, and the filter designs, powers and
    // exponentials of a configuration are not made again on every block.
    const Settings now = settingsOf(m, bpm);
    if (configured && now == lastSettings)
    {
        sidechainComputer.settleEnvelope();
        compressorComputer.settleEnvelope();
        return;
    }
    configured = true;
    lastSettings = now;
    const auto fs = (float) rate;

    const float position = std::clamp((float) m.filterPos.smoothed, -1.0f, 1.0f);
    filterOn = std::abs(position) >= 0.02f;
    if (filterOn)
        filter.design(masterFilterSettings(position, std::clamp((float) m.filterRes.smoothed, 0.0f, 1.0f)), fs);

    const double ms = StereoDelay::timeMs(m.delayTimeNorm.smoothed, m.delaySync.load(std::memory_order_relaxed),
                                          m.delayFeel.load(std::memory_order_relaxed), bpm);
    delayLine.configure(ms, m.delayFeedback.smoothed, m.delayPingPong.load(std::memory_order_relaxed),
                        smoothedFilterSettings(m), rate);
    delayReturn = m.delayReturn.smoothed;

    const float decayMs = 200.0f * std::pow(40.0f, std::clamp((float) m.reverbDecay.smoothed, 0.0f, 1.0f));
    plate.setParams(m.reverbSize.smoothed, decayMs, m.reverbDamp.smoothed);
    reverbReturn = m.reverbReturn.smoothed;

    sidechainComputer.configure(m.sidechainOn.load(std::memory_order_relaxed), m.scThresholdDb.smoothed,
                                m.scRatio.smoothed, m.scAttackMs.smoothed, m.scReleaseMs.smoothed, 0.0f, 1.0f, rate);
    clipStage.configure(m.clipOn.load(std::memory_order_relaxed), m.clipDriveDb.smoothed, m.clipCeilingDb.smoothed,
                        m.clipSoft.smoothed, rate);
    compressorComputer.configure(m.compOn.load(std::memory_order_relaxed), m.compThresholdDb.smoothed,
                                 m.compRatio.smoothed, m.compAttackMs.smoothed, m.compReleaseMs.smoothed,
                                 m.compMakeupDb.smoothed, m.compMix.smoothed, rate);
    limiterStage.configure(m.limitOn.load(std::memory_order_relaxed), m.limitCeilingDb.smoothed,
                           m.limitReleaseMs.smoothed, rate);
}

void MasterChain::processSends(const float* delayL, const float* delayR, const float* reverbL, const float* reverbR,
                               float* outL, float* outR, int frames) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const bool delayBusSilent = silent(delayL, delayR, frames);
    const bool reverbBusSilent = silent(reverbL, reverbR, frames);

    auto delay = [this](float a, float b, float& l, float& r) { delayLine.process(a, b, l, r); };
    auto reverb = [this](float a, float b, float& l, float& r) { plate.process(a, b, l, r); };
    runSend(delay, delayL, delayR, delayBusSilent, delayReturn, outL, outR, frames, delayAsleep, delayQuietFrames,
            delayLine.lengthFrames() + 1);
    runSend(reverb, reverbL, reverbR, reverbBusSilent, reverbReturn, outL, outR, frames, reverbAsleep,
            reverbQuietFrames, plate.settleFrames());
}

void MasterChain::processMain(MasterState& m, float* outL, float* outR, const float* clickL, const float* clickR,
                              int frames, float* takeL, float* takeR) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    const bool withClick = clickL != nullptr && clickR != nullptr;
    const bool withTake = takeL != nullptr && takeR != nullptr;
    const auto bypassFrames = (int) bypassL.size();
    float peak = 0.0f;

    for (int i = 0; i < frames; ++i)
    {
        float x = outL[i], y = outR[i];
        if (filterOn)
            filter.process(x, y);
        clipStage.process(x, y);
        if (compressorComputer.on)
        {
            const float g = (compressorComputer.gain(x, y) - 1.0f) * compressorComputer.mix + 1.0f;
            x *= g;
            y *= g;
        }
        limiterStage.process(x, y);
        const float volume = m.masterVolume.next();
        x *= volume;
        y *= volume;
        if (withTake)
        {
            takeL[i] = clampUnit(x);
            takeR[i] = clampUnit(y);
        }
        x += bypassL[(size_t) bypassIndex];
        y += bypassR[(size_t) bypassIndex];
        bypassL[(size_t) bypassIndex] = withClick ? clickL[i] : 0.0f;
        bypassR[(size_t) bypassIndex] = withClick ? clickR[i] : 0.0f;
        if (++bypassIndex >= bypassFrames)
            bypassIndex = 0;
        peak = std::max({ peak, std::abs(x), std::abs(y) });
        outL[i] = clampUnit(x);
        outR[i] = clampUnit(y);
    }

    limiterStage.publishMeter();
    const auto relaxed = std::memory_order_relaxed;
    m.outputPeak.store(std::max(m.outputPeak.load(relaxed) * 0.92f, peak), relaxed);
    m.chainMeters[0].store(compressorComputer.envelopeDb, relaxed);
    m.chainMeters[1].store(limiterStage.reductionDb(), relaxed);
    m.chainMeters[2].store(-clipStage.overshootDb(), relaxed);
}
} // namespace corvel
