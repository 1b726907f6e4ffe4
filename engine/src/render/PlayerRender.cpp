#include "corvel/render/PlayerRender.h"

#include "corvel/audio/Engine.h"
#include "corvel/audio/PlayerEvent.h"
#include "corvel/audio/StretchFeeder.h"
#include "corvel/audio/Transport.h"
#include "corvel/library/Onsets.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvel
{
namespace
{
constexpr double kLaunchWaitSeconds = 120.0;

/** The private transport, engine and feeder one render runs on. */
struct OfflineRig
{
    Transport transport;
    // No render workers: a render runs wholly on its caller's thread at that thread's priority,
    // so a bounce in the background never competes with the live engine's real-time workers.
    Engine engine{ 0 };
    StretchFeeder feeder; // after the engine, so it goes before the players it serves
    std::vector<float> blockL, blockR;
    int block;

    OfflineRig(double rate, int blockFrames) : block(blockFrames)
    {
        transport.prepare(rate);
        engine.prepare(rate, blockFrames);
        engine.setWaitsForEveryPlayer(true); // no block deadline offline: no player is left out
        feeder.setRate((int) rate);
        blockL.assign((size_t) blockFrames, 0.0f);
        blockR.assign((size_t) blockFrames, 0.0f);
    }

    ~OfflineRig() { feeder.stop(); }

    /** One block as the rig renders it, the feeder's sweep first; false, rendering nothing,
        once the abort flag is set. */
    bool step(const std::atomic<bool>* abort)
    {
        if (abort != nullptr && abort->load())
            return false;
        feeder.pass();
        transport.applyPendingTempo();
        engine.render(transport, blockL.data(), blockR.data(), block, nullptr, nullptr, nullptr, nullptr, nullptr);
        const double launchedTempo = engine.pendingTempo.exchange(0.0);
        if (launchedTempo > 0.0)
            transport.setTempo(launchedTempo);
        transport.advance(block);
        return true;
    }
};

/** The snapshot with the master chain out of the way and every other player silenced. The delay
    and reverb stay, so the player's sends are heard through them. */
SessionData soloCopy(const SessionData& snapshot, int player)
{
    SessionData s = snapshot;
    s.masterVolume = 1.0f;
    s.filterPos = 0.0f;
    s.sidechainOn = s.clipOn = s.compOn = s.limitOn = false;
    for (size_t i = 0; i < s.players.size(); ++i)
    {
        if ((int) i == player)
            continue;
        PlayerSettings& other = s.players[i];
        other.notes.clear();
        other.fill.clear();
        other.volume = other.delaySend = other.reverbSend = 0.0f;
    }
    return s;
}

AudioRender failure(const char* text)
{
    AudioRender r;
    r.error = text;
    return r;
}

/** The slice points the player's settings give for the sample, as the live player cuts it. */
SliceSetPtr slicesFor(const PlayerState& state, const PlayerSettings& saved, const SampleData& sample)
{
    const auto [start, end] = state.playRange(sample.numFrames, sample.sampleRate);
    const float frames = float(sample.numFrames);
    const bool transients = saved.sliceType == 2;
    const library::OnsetMap onsets = transients ? library::analyseOnsets(sample) : library::OnsetMap{};
    return std::make_shared<SliceSet>(SliceSet{ library::slicePoints(
        sample, saved.sliceType, saved.sampleBpm, saved.sliceGridDiv32, saved.transientAmount, saved.sliceManual,
        float(start) / frames, float(end) / frames, transients ? &onsets : nullptr) });
}

/** A one-shot or Slice player without a roll is launched like a pad hit on the bar line, with
    its stretcher's latency taken off so the sound starts on the bar. */
void queueHit(PlayerState& state, int64_t at, int64_t blockStart, int block, int latency)
{
    PlayerEvent on;
    on.type = PlayerEvent::kNoteOn;
    on.offset = (int32_t) std::clamp<int64_t>(at - latency - blockStart, 0, block - 1);
    on.a = state.markerS.target();
    on.b = 0.0f; // the pitch as set, or the one slice that spans the play range
    on.c = 1.0f;
    on.compensated = latency > 0 ? 1 : 0;
    state.events.push(on);
}
} // namespace

AudioRender renderPlayerAudio(const SessionData& snapshot, int player, SamplePtr sample, RenderOptions options,
                              SliceSetPtr slices)
{
    if (player < 0 || player >= kPlayerCount || player >= (int) snapshot.players.size())
        return failure("no such player");
    if (sample == nullptr || sample->numFrames < 1)
        return failure("the player is empty");

    const double rate = options.sampleRate > 0.0 ? options.sampleRate : 48000.0;
    const int block = std::clamp(options.blockSize, 64, Engine::kMaxBlock);
    const std::atomic<bool>* abort = options.abort;
    const juce::ScopedNoDenormals noDenormals;

    const auto rig = std::make_unique<OfflineRig>(rate, block);
    Transport& transport = rig->transport;
    Engine& engine = rig->engine;
    Engine::restore(soloCopy(snapshot, player), engine, transport);

    PlayerState& state = engine.player(player);
    const PlayerSettings& saved = snapshot.players[(size_t) player];
    state.sampleIn.push(sample);
    const bool hit = saved.notes.empty() && state.mode.load() != kLoop;
    if (state.mode.load() == kSlice)
    {
        // Without a roll the whole play range sounds, as one slice.
        if (hit)
            slices = std::make_shared<SliceSet>(SliceSet{ { state.markerS.target() } });
        else if (slices == nullptr)
            slices = slicesFor(state, saved, *sample);
        if (slices != nullptr)
            state.slicesIn.push(slices);
    }
    rig->feeder.addPlayer(state);

    if (! rig->step(abort)) // stopped: takes the tempo and lets the feeder prime the stretcher
        return failure("stopped");

    const double perBar = transport.samplesPerBar();
    const LoopSpan span = loopSpan(state, *sample, saved.notes, transport.tempo(), rate);
    if (! (span.frames >= 1.0) || ! (perBar >= 1.0))
        return failure("that loop has no length");
    const double settle = settleFrames(span, state.mode.load(), perBar);
    const double captureFrames = span.frames + settle + 2.0 * perBar;
    if (! (captureFrames <= options.maxSeconds * rate))
        return failure("that loop is too long to render");

    const int64_t loopFrames = std::llrint(span.frames);
    const int64_t settleWhole = std::llround(settle);
    const int latency = engine.masterChain.latency();

    transport.setPlaying(true);
    for (int64_t rendered = 0; rendered < (int64_t) perBar; rendered += block)
        if (! rig->step(abort))
            return failure("stopped");
    const int64_t preRollEnd = transport.position.load();

    state.command = PlayerState::kCommandLaunch;
    // The bar the engine will pick for the launch in the next block.
    int64_t hitAt = hit ? transport.sampleAtBar(transport.nextBarAt(preRollEnd)) : -1;

    AudioRender out;
    out.left.reserve((size_t) captureFrames);
    out.right.reserve((size_t) captureFrames);
    const auto launchLimit = (int64_t) (rate * kLaunchWaitSeconds);
    int64_t end = -1;
    for (;;)
    {
        const int64_t position = transport.position.load();
        if (end >= 0 && position - preRollEnd >= end)
            break;
        if (end < 0 && position - preRollEnd > launchLimit)
            return failure("the player never launched");
        if (hitAt >= 0)
        {
            const int stretcherLatency = engine.voicesOf(player).stretcherLatency();
            if (hitAt - stretcherLatency < position + block)
            {
                queueHit(state, hitAt, position, block, stretcherLatency);
                hitAt = -1;
            }
        }
        if (! rig->step(abort))
            return failure("stopped");
        out.left.insert(out.left.end(), rig->blockL.begin(), rig->blockL.end());
        out.right.insert(out.right.end(), rig->blockR.begin(), rig->blockR.end());
        if (end < 0 && state.runState.load() == PlayerState::kRunning)
            end = transport.sampleAtBeat(state.anchorBeat.load()) - preRollEnd + settleWhole + latency + loopFrames;
    }
    if ((int64_t) out.left.size() < end || end < loopFrames)
        return failure("the render came up short");

    float peak = 0.0f;
    for (std::vector<float>* channel : { &out.left, &out.right })
    {
        channel->erase(channel->begin() + end, channel->end());
        channel->erase(channel->begin(), channel->begin() + (end - loopFrames));
        channel->shrink_to_fit();
        for (float v : *channel)
            peak = std::max(peak, std::abs(v));
    }
    out.peak = peak;
    out.bars = span.bars;
    out.windowOffset = settleWhole + latency;
    out.ok = true;
    return out;
}
} // namespace corvel
