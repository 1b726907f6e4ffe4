#include "corvel/audio/Engine.h"

#include <algorithm>

namespace corvel
{
Engine::Engine() : Engine(RenderPool::workersFromEnvironment()) {}

Engine::Engine(int workers)
{
    startAt.fill(kNoStart);
    startBeat.fill(0.0);
    playerActive.fill(false);
    masterChain.prepare(sampleRate, blockSize);
    for (int i = 0; i < kPlayers; ++i)
    {
        players[(size_t) i] = std::make_unique<PlayerState>();
        players[(size_t) i]->index = i;
        voices[(size_t) i] = std::make_unique<PlayerVoices>();
    }
    prepare(sampleRate, blockSize);
    if (workers > 0)
        pool = std::make_unique<RenderPool>(workers, kPlayers, &Engine::renderPlayerTask, this);
}

Engine::~Engine()
{
    pool.reset(); // its workers stop before anything they render goes
    // Voices first: they hold samples and stretchers that the player states' rings may also hold.
    for (auto& v : voices)
        v.reset();
    for (auto& p : players)
        p.reset();
}

void Engine::prepare(double rate, int maxBlock)
{
    if (pool != nullptr)
        pool->settle();
    sampleRate = rate > 0.0 ? rate : 48000.0;
    blockSize = std::clamp(maxBlock, 1, kMaxBlock);
    const auto frames = (size_t) blockSize;

    for (auto* buffer : { &sidechainL, &sidechainR, &delayL, &delayR, &reverbL, &reverbR })
        buffer->assign(frames, 0.0f);
    sidechainGain.assign(frames, 1.0f);
    playerOutL.assign(frames * kPlayers, 0.0f);
    playerOutR.assign(frames * kPlayers, 0.0f);
    playerActive.fill(false);
    latePlayers = 0;

    for (auto& v : voices)
    {
        v->mainVoice.prepare(sampleRate, blockSize);
        v->noteVoices.reset();
        v->filter.clearState();
    }
    masterChain.prepare(sampleRate, blockSize);
    master.masterVolume.jump(master.masterVolume.target());

    startAt.fill(kNoStart);
    startBeat.fill(0.0);
    wasPlaying = false;
    if (launch != nullptr)
        launchOut.push(std::move(launch));
    launchPending = false;
}

bool Engine::pushLaunch(LaunchPtr& incoming)
{
    if (incoming == nullptr)
        return false;
    if (! launchIn.push(std::move(incoming)))
    {
        incoming.reset();
        return false;
    }
    launchPending = true;
    return true;
}

Engine::LaunchPtr Engine::popReturnedLaunch()
{
    LaunchPtr back;
    launchOut.pop(back);
    return back;
}

void Engine::releaseReturned()
{
    for (auto& p : players)
    {
        PatternPtr pattern;
        while (p->patternOut.pop(pattern))
            pattern.reset();
        SamplePtr sample;
        while (p->sampleOut.pop(sample))
            sample.reset();
        SliceSetPtr slices;
        while (p->slicesOut.pop(slices))
            slices.reset();
    }
    while (popReturnedLaunch() != nullptr)
    {
    }
}

int64_t Engine::stallCount() const
{
    int64_t stalls = 0;
    for (const auto& v : voices)
        stalls += v->mainVoice.stallCount();
    return stalls;
}
} // namespace corvel
