// One block of the mix: launches and commands, each player through its voices, filter, drive
// and volume, the sidechain ducking, the dry and send buses, then the master chain.

#include "corvel/audio/Engine.h"
#include "corvel/audio/HandOver.h"
#include "corvel/audio/Transport.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace corvel
{
namespace
{
constexpr float kMeterFall = 0.92f;
constexpr float kSilentLevel = 1.0e-6f; // -120 dB: below this a channel's filter tail is silence

void zero(float* data, int from, int to)
{
    if (data != nullptr && to > from)
        std::fill(data + from, data + to, 0.0f);
}

/** tanh through one exponential: within 2e-7 of the library's tanh and a third of its cost,
    which matters at 24 players × 2 channels × every frame. */
inline float saturate(float x)
{
    const float e = std::exp(2.0f * std::clamp(x, -9.0f, 9.0f));
    return (e - 1.0f) / (e + 1.0f);
}

/** Per-frame gains for the mix: a Param's running ramp, or its settled value, so a settled
    player's mix loop runs without touching the Params. */
struct RampedGain
{
    Param<float>& param;
    float next() { return param.next(); }
};

struct ConstantGain
{
    float value;
    float next() const { return value; }
};

struct MixBuses
{
    float* outL;
    float* outR;
    const float* sidechainGain;
    float *delayL, *delayR, *reverbL, *reverbR;
};

/** One player into the dry mix and the send buses, ducked by the sidechain gain. */
template <typename Amount, typename Send>
void mixPlayer(const MixBuses& b, const float* inL, const float* inR, int n, Amount duckAmount, Send delaySend,
               Send reverbSend)
{
    for (int i = 0; i < n; ++i)
    {
        const float duckGain = 1.0f + (b.sidechainGain[i] - 1.0f) * duckAmount.next();
        const float l = duckGain * inL[i], r = duckGain * inR[i];
        b.outL[i] += l;
        b.outR[i] += r;
        const float ds = delaySend.next(), rs = reverbSend.next();
        b.delayL[i] += ds * l;
        b.delayR[i] += ds * r;
        b.reverbL[i] += rs * l;
        b.reverbR[i] += rs * r;
    }
}

/** A Param whose ramp has ended gives the same value on every frame of the block. */
bool steady(const Param<float>& p) { return p.remaining.load(std::memory_order_relaxed) < 1; }

bool holdsLiveNotes(const PlayerState& s) { return (s.heldNotes[0].load() | s.heldNotes[1].load()) != 0; }

/** The note voices play the sample unstretched: the player's pitch over the stretch the main
    voice would apply. */
void configureNoteVoices(NoteVoices& notes, const PlayerState& s, const MainVoice& main, double tempo, double rate)
{
    const SamplePtr& sample = main.currentSample();
    const double sampleRate = sample != nullptr && sample->sampleRate > 0.0f ? double(sample->sampleRate) : rate;
    const double t
        = s.mode.load() == kLoop ? std::max(20.0, double(s.sampleBpm.target())) / std::max(20.0, tempo) : 1.0;
    const double semitones = double(s.pitchSemitones.target()) + double(s.detuneCents.target()) / 100.0;
    notes.setBaseRatio(std::pow(2.0, semitones / 12.0) / std::clamp(t * rate / sampleRate, 0.05, 20.0));
    notes.setGate(s.gateOn.load(), std::max(1, int(s.gateReleaseMs.target() / 1000.0f * float(rate))));
    notes.setFades(std::max(0.0f, s.fadeInMs.target()), std::max(0.0f, s.fadeOutMs.target()));
}

/** The end of the play range the note voices slice within: the player's, not the slice's. */
int sliceRangeEnd(const PlayerState& s, const MainVoice& main)
{
    const SamplePtr& sample = main.currentSample();
    return sample != nullptr ? s.playRange(sample->numFrames, sample->sampleRate).second : main.playRangeEnd();
}
} // namespace

void Engine::render(Transport& transport, float* outL, float* outR, int numSamples, const float* clickL,
                    const float* clickR, const PlayerInputs* inputs, float* takeL, float* takeR)
{
    const juce::ScopedNoDenormals noDenormals;
    const int64_t began = callbackStart > 0 ? callbackStart : (pool != nullptr ? RenderPool::now() : 0);
    callbackStart = 0;
    // A player a worker still renders from a block whose deadline passed is left alone in this
    // block: its launches and commands wait and it is left out of the mix, so nothing waits for it.
    latePlayers = pool != nullptr ? pool->stillRunning() : 0;
    const int n = std::min<int>(blockSize, std::max(0, numSamples));
    zero(outL, n, numSamples);
    zero(outR, n, numSamples);
    if (takeL != nullptr && takeR != nullptr)
    {
        zero(takeL, n, numSamples);
        zero(takeR, n, numSamples);
    }
    if (n < 1)
        return;

    for (float* bus : { outL, outR, sidechainL.data(), sidechainR.data(), delayL.data(), delayR.data(), reverbL.data(),
                        reverbR.data() })
        zero(bus, 0, n);

    masterChain.configure(master, n, transport.tempo());
    const int64_t blockStart = transport.position.load();
    applyLaunch(transport, blockStart, n);
    applyCommands(transport, blockStart, n);

    blockTransport.store(&transport, std::memory_order_relaxed);
    blockFrames.store(n, std::memory_order_relaxed);
    blockInputs.store(inputs, std::memory_order_relaxed);
    if (pool != nullptr)
    {
        // Only players with work wake a worker; a quiet player costs a look, done here.
        uint32_t busy = 0;
        for (int p = 0; p < kPlayers; ++p)
            if (! late(p) && hasWork(p, transport, inputs))
                busy |= uint32_t(1) << p;
        pool->start(busy);
        for (int p = 0; p < kPlayers; ++p)
            if (! late(p) && ((busy >> p) & 1u) == 0)
                renderPlayer(p, transport, n, inputs);
        int64_t deadline = 0;
        if (! waitForEveryPlayer)
            deadline = began + int64_t(kPlayersShare * double(n) / sampleRate * 1e9);
        latePlayers = pool->finish(deadline);
    }
    else
    {
        for (int p = 0; p < kPlayers; ++p)
            renderPlayer(p, transport, n, inputs);
    }

    sumSidechain(n);
    duck(n);
    mix(outL, outR, n);
    masterChain.processSends(delayL.data(), delayR.data(), reverbL.data(), reverbR.data(), outL, outR, n);
    masterChain.processMain(master, outL, outR, clickL, clickR, n, takeL, takeR);
}

bool Engine::hasWork(int index, const Transport& transport, const PlayerInputs* inputs) const
{
    const PlayerState& s = *players[(size_t) index];
    const PlayerVoices& v = *voices[(size_t) index];
    const MainVoice& main = v.mainVoice;
    if (inputs != nullptr && (*inputs)[(size_t) index].left != nullptr)
        return true;
    if (! main.quiet() || main.hasPendingSample() || v.noteVoices.anyActive() || v.outputPeak >= kSilentLevel)
        return true;
    if (! s.events.empty() || ! s.sampleIn.empty() || v.waitingSample != nullptr)
        return true;
    if (s.poly.load() && holdsLiveNotes(s))
        return true;
    // A player the transport carries may start a note in this block.
    return transport.isPlaying() && s.runState.load() != PlayerState::kStopped;
}

void Engine::renderPlayerTask(void* engine, int index)
{
    auto& e = *static_cast<Engine*>(engine);
    e.renderPlayer(index, *e.blockTransport.load(std::memory_order_relaxed),
                   e.blockFrames.load(std::memory_order_relaxed), e.blockInputs.load(std::memory_order_relaxed));
}

void Engine::renderPlayer(int index, Transport& transport, int n, const PlayerInputs* inputs)
{
    if (playerHook != nullptr)
        playerHook(playerHookContext, index);
    PlayerState& s = *players[(size_t) index];
    PlayerVoices& v = *voices[(size_t) index];
    MainVoice& main = v.mainVoice;
    const bool poly = s.poly.load();

    const float* inL = inputs != nullptr ? (*inputs)[(size_t) index].left : nullptr;
    const float* inR = inputs != nullptr ? (*inputs)[(size_t) index].right : nullptr;
    if (inR == nullptr)
        inR = inL;

    if (poly)
    {
        configureNoteVoices(v.noteVoices, s, main, transport.tempo(), sampleRate);
    }
    else if (v.noteVoices.anyActive())
    {
        v.noteVoices.reset();
        s.clearHeldNotes();
    }

    pickUpSlices(s, v.slices, v.previousSlices);
    main.setSlices(s.mode.load() == kSlice ? v.slices.get() : nullptr);
    v.stepPattern(s, transport, n);

    v.retryWaitingSample(s);
    // A player with nothing to play, nothing to take and no tail ringing is idle before its
    // voice renders: it costs these looks and nothing more, however many players rest.
    if (main.quiet() && s.events.empty() && quietApartFromTheVoice(s, v, inL))
    {
        restIdle(index, s, v);
        return;
    }

    // Each player renders in its own output slot, so players can render side by side.
    float* left = playerOutL.data() + (size_t) index * (size_t) blockSize;
    float* right = playerOutR.data() + (size_t) index * (size_t) blockSize;
    main.render(s, transport, left, right, n);
    if (poly)
    {
        const bool slice = s.mode.load() == kSlice;
        const int end = slice ? sliceRangeEnd(s, main) : main.playRangeEnd();
        v.noteVoices.sync(s, main, main.playRangeStart(), end, main.playsLoop(), 1.0f, main.playingKey(),
                          slice ? v.slices.get() : nullptr);
        v.noteVoices.render(left, right, n);
    }
    SamplePtr released;
    while (v.noteVoices.takeGivenBack(released))
        giveBack(s.sampleOut, released);

    // A voice that fell quiet in this block leaves the player idle from now on.
    if (main.quiet() && quietApartFromTheVoice(s, v, inL))
    {
        restIdle(index, s, v);
        return;
    }
    playerActive[(size_t) index] = true;
    v.filterCleared = false;

    if (inL != nullptr)
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] += inL[i];
            right[i] += inR[i];
        }
    }

    for (Param<float>* param : { &s.eqHpFreq, &s.eqHpRes, &s.eqLpFreq, &s.eqLpRes, &s.eqMidFreq, &s.eqMidGainDb,
                                 &s.eqLowGainDb, &s.eqHighGainDb, &s.drive })
        param->advance(n);
    v.filter.design(smoothedFilterSettings(s), float(sampleRate));

    DriveState& d = v.driveState;
    d.drive = std::clamp((float) s.drive.smoothed, 0.0f, 1.0f);
    d.driveGain = 1.0f + 9.0f * d.drive;
    d.driveNorm = 1.0f / std::max(0.000001f, std::tanh(d.driveGain));

    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        float l = left[i], r = right[i];
        v.filter.process(l, r);
        if (d.drive > 0.0f)
        {
            l = saturate(l * d.driveGain) * d.driveNorm;
            r = saturate(r * d.driveGain) * d.driveNorm;
        }
        left[i] = l;
        right[i] = r;
        peak = std::max({ peak, std::abs(l), std::abs(r) });
    }
    s.meter = std::max(s.meter.load() * kMeterFall, peak);
    v.outputPeak = peak;

    float* outL = left;
    float* outR = right;
    s.volume.advance(n);
    if (steady(s.volume))
    {
        const float g = s.volume.next();
        for (int i = 0; i < n; ++i)
        {
            outL[i] = g * left[i];
            outR[i] = g * right[i];
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            const float g = s.volume.next();
            outL[i] = g * left[i];
            outR[i] = g * right[i];
        }
    }
}

bool Engine::quietApartFromTheVoice(const PlayerState& s, const PlayerVoices& v, const float* input)
{
    // The channel filter rings on after the voices fall quiet: the player stays active until that
    // tail has died away too. Skipping it mid-tail would freeze the tail and replay it as a click
    // when the player next sounds.
    return ! v.noteVoices.anyActive() && s.sampleIn.empty() && ! v.mainVoice.hasPendingSample()
           && v.waitingSample == nullptr && input == nullptr && ! (s.poly.load() && holdsLiveNotes(s))
           && v.outputPeak < kSilentLevel;
}

void Engine::restIdle(int index, PlayerState& s, PlayerVoices& v)
{
    if (! v.filterCleared)
    {
        v.filter.clearState();
        v.filterCleared = true;
    }
    playerActive[(size_t) index] = false;
    changeTo(s.sounding, false);
    changeTo(s.meter, s.meter.load() * kMeterFall); // falls to 0 and stays there
}

void Engine::sumSidechain(int n)
{
    // In player order, as the serial render always summed, so the bus is the same to the bit.
    for (int p = 0; p < kPlayers; ++p)
    {
        if (late(p) || ! playerActive[(size_t) p] || ! players[(size_t) p]->isSidechainSource.load())
            continue;
        const float* outL = playerOutL.data() + (size_t) p * (size_t) blockSize;
        const float* outR = playerOutR.data() + (size_t) p * (size_t) blockSize;
        for (int i = 0; i < n; ++i)
        {
            sidechainL[(size_t) i] += outL[i];
            sidechainR[(size_t) i] += outR[i];
        }
    }
}

void Engine::duck(int n)
{
    GainComputer& ducker = masterChain.sidechain();
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max({ peak, std::abs(sidechainL[(size_t) i]), std::abs(sidechainR[(size_t) i]) });

    float gain = 1.0f;
    if (! ducker.on || (peak == 0.0f && ducker.envelopeDb == 0.0f))
    {
        // Off, or a silent bus over an envelope at rest: the gain is its resting value on every
        // frame, which the per-frame logarithms would only confirm.
        if (ducker.on)
            gain = ducker.makeup;
        else
            ducker.envelopeDb = 0.0f;
        std::fill(sidechainGain.begin(), sidechainGain.begin() + n, gain);
    }
    else
    {
        for (int i = 0; i < n; ++i)
        {
            gain = ducker.duck(sidechainL[(size_t) i], sidechainR[(size_t) i]);
            sidechainGain[(size_t) i] = gain;
        }
    }
    master.sidechainPeak = peak;
    master.sidechainGainOut = gain;
}

void Engine::mix(float* outL, float* outR, int n)
{
    const MixBuses buses{
        outL, outR, sidechainGain.data(), delayL.data(), delayR.data(), reverbL.data(), reverbR.data()
    };
    for (int p = 0; p < kPlayers; ++p)
    {
        if (late(p) || ! playerActive[(size_t) p])
            continue;
        PlayerState& s = *players[(size_t) p];
        const float* inL = playerOutL.data() + (size_t) p * (size_t) blockSize;
        const float* inR = playerOutR.data() + (size_t) p * (size_t) blockSize;
        s.sidechainAmount.advance(n);
        s.delaySend.advance(n);
        s.reverbSend.advance(n);
        if (steady(s.sidechainAmount) && steady(s.delaySend) && steady(s.reverbSend))
            mixPlayer(buses, inL, inR, n, ConstantGain{ s.sidechainAmount.next() }, ConstantGain{ s.delaySend.next() },
                      ConstantGain{ s.reverbSend.next() });
        else
            mixPlayer(buses, inL, inR, n, RampedGain{ s.sidechainAmount }, RampedGain{ s.delaySend },
                      RampedGain{ s.reverbSend });
    }
}
} // namespace corvel
