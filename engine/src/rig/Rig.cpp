#include "corvel/rig/Rig.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace corvel
{
namespace
{
float peakOf(const float* samples, int n)
{
    float peak = 0.0f;
    if (samples != nullptr)
        for (int i = 0; i < n; ++i)
            peak = std::max(peak, std::abs(samples[i]));
    return peak;
}
} // namespace

Rig::Rig() : Rig(ui::systemMidiPorts()) {}

Rig::Rig(std::unique_ptr<ui::MidiPorts> midiPorts)
    : midiRouter(transport, ui::MidiRouter::playersOf(engine), &inputRecorder, std::move(midiPorts))
{
    for (int i = 0; i < Engine::kPlayers; ++i)
        feeder.addPlayer(engine.player(i));
}

Rig::~Rig()
{
    // The feeder thread works on the engine's players, so it stops before any member goes.
    feeder.stop();
}

void Rig::setOnBlock(BlockCallback callback)
{
    blockCallbackOn.store(false);
    while (inBlockCallback.load())
        std::this_thread::yield();
    onBlock = std::move(callback);
    if (onBlock)
        blockCallbackOn.store(true);
}

void Rig::prepareForDevice(double rate, int bufferSize, int inputLatencyFrames, int outputLatencyFrames)
{
    sampleRate = rate;
    blockSize = bufferSize;
    const int scratch = scratchFramesFor(bufferSize);
    transport.prepare(rate);
    engine.prepare(rate, scratch);
    click.prepare(rate);
    audioTake.prepare(rate);
    feeder.start((int) rate);
    clickLeft.assign((size_t) scratch, 0.0f);
    clickRight.assign((size_t) scratch, 0.0f);
    outputLatency = outputLatencyFrames;
    inputLatency = inputLatencyFrames;

    // What a recorder hears was played this long ago: the way in, the way out and the master
    // chain, whose figure is whole as it stands.
    const int chain = engine.masterChain.latency();
    audioTake.setLatency(std::max(0, inputLatencyFrames + outputLatencyFrames + chain));
    inputRecorder.setLatency(std::max(0, bufferSize + outputLatencyFrames + chain));
}

void Rig::renderBlock(const float* const* inputs, int inputCount, float* left, float* right, int numSamples,
                      float* takeLeft, float* takeRight)
{
    transport.applyPendingTempo();
    const auto blockStart = transport.position.load();

    const bool inputHeard = inputMatrix.meterBlock(inputs, inputCount, numSamples, liveInputs);

    const float* sourceLeft = nullptr;
    const float* sourceRight = nullptr;
    const int recordPlayer = audioTake.player();
    if (recordPlayer >= 0 && recordPlayer < Engine::kPlayers && inputs != nullptr && inputCount >= 1)
    {
        const auto channels = inputMatrix.channelsFor(recordPlayer, inputs, inputCount);
        sourceLeft = channels.left;
        sourceRight = channels.left != nullptr ? channels.right : nullptr;
    }
    float peak = peakOf(sourceLeft, numSamples);
    if (sourceRight != sourceLeft)
        peak = std::max(peak, peakOf(sourceRight, numSamples));
    recordPeak = std::max(recordPeak * 0.92f, peak);
    numInputs = inputCount;
    audioTake.process(transport, blockStart, sourceLeft, sourceRight, numSamples);

    const int clickSamples = std::min((int) clickLeft.size(), numSamples);
    const bool clicked
        = clickSamples > 0 && click.render(transport, blockStart, clickSamples, clickLeft.data(), clickRight.data());

    if (inputHeard)
        for (size_t i = 0; i < engineInputs.size(); ++i)
            engineInputs[i] = { liveInputs[i].left, liveInputs[i].right };
    engine.render(transport, left, right, numSamples, clicked ? clickLeft.data() : nullptr,
                  clicked ? clickRight.data() : nullptr, inputHeard ? &engineInputs : nullptr, takeLeft, takeRight);

    const double launchedTempo = engine.pendingTempo.exchange(0.0);
    if (launchedTempo > 0.0)
        transport.setTempo(launchedTempo);

    inBlockCallback.store(true);
    if (blockCallbackOn.load())
        onBlock(blockStart, numSamples, sampleRate);
    inBlockCallback.store(false);
    ++blocksRendered;
}
} // namespace corvel
