// Run under ThreadSanitizer by tools/test.sh: the audio thread renders with three workers
// sharing the players, against a block deadline, while the stretch feeder builds and hands
// over stretchers (pitch settings and transposed notes switch their kind), and a message
// thread fires scene launches with sample swaps and hands over patterns. The transport stops
// and starts, so the workers go to sleep and are woken again.

#include "BusySession.h"
#include "EngineRun.h"

#include "corvel/audio/Engine.h"
#include "corvel/audio/RenderPool.h"
#include "corvel/audio/StretchFeeder.h"
#include "corvel/audio/Transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using namespace corvel;

namespace
{
constexpr int kBlock = 256;
#if defined(__SANITIZE_THREAD__)
constexpr int kBlocks = 1200; // the sanitizer slows every thread many times over
#else
constexpr int kBlocks = 4000;
#endif

SamplePtr tone(double freq, int frames) { return corvel::test::toneSample(freq, frames, 0.4f); }

PatternPtr steps(int salt)
{
    return makePattern({ { 0.0, 0.5, salt % 5, 1.0f }, { 1.0, 0.5, 0, 0.7f }, { 2.5, 0.25, 2, 0.9f } }, 4.0);
}
} // namespace

TEST(EngineRenderWorkersThreads, WorkersRenderWhileLaunchesSwapsAndStretcherHandOversRun)
{
    corvel::test::EngineRun run(kBlock, 48000.0, 120.0, 3);
    Engine& engine = run.engine;
    ASSERT_EQ(engine.renderWorkers(), 3);

    StretchFeeder feeder;
    for (int i = 0; i < 8; ++i)
    {
        PlayerState& p = engine.player(i);
        const bool stretched = i < 3;
        if (stretched)
            feeder.addPlayer(p);
        p.mode = stretched ? kLoop : kOneShot;
        p.engine = stretched ? kSignalsmith : kPitch;
        p.sampleBpm.jump(100.0f);
        p.bpmManual = true;
        p.isSidechainSource = i == 4;
        p.drive.jump(0.2f);
        p.sampleIn.push(tone(150.0 + 40.0 * i, 30000));
        p.patternIn.push(steps(i));
        p.command = PlayerState::kCommandLaunch;
    }
    feeder.start(48000);
    run.transport.setPlaying(true);

    std::atomic<bool> done{ false };
    // The transport stops now and then: the players fall quiet and their blocks wake nobody,
    // then it starts again and every block wakes the workers anew.
    std::atomic<int64_t> quietWakes{ 0 };
    std::thread audio([&] {
        for (int b = 0; b < kBlocks; ++b)
        {
            if (b % 600 == 400)
                run.transport.setPlaying(false);
            if (b % 600 == 0)
                run.transport.setPlaying(true);
            const int64_t wakes = engine.workerWakes();
            engine.setCallbackStart(RenderPool::now());
            run.step();
            if (b % 600 >= 550) // long enough stopped for every tail to have died away
                quietWakes += engine.workerWakes() - wakes;
        }
        done = true;
    });

    for (int round = 1; ! done; ++round)
    {
        // Nothing is handed over while the transport rests, so its quiet blocks stay quiet.
        const bool handOver = run.transport.isPlaying();
        if (handOver && round % 3 == 0)
        {
            auto launch = std::make_unique<SceneLaunch>();
            launch->session.players.resize(kPlayerCount);
            for (int i = 3; i < 7; ++i)
            {
                LaunchSlot& slot = launch->slots[(size_t) i];
                slot.run = true;
                slot.audible = (round + i) % 3 != 0;
                slot.notesChanged = true;
                slot.pattern = steps(round + i);
                slot.soundChanged = i == 4;
                slot.sample = i == 4 ? tone(200.0 + round % 50, 8000) : nullptr;
                launch->session.players[(size_t) i].mode = kOneShot;
                launch->session.players[(size_t) i].engine = kPitch;
            }
            engine.pushLaunch(launch);
        }
        if (handOver && round % 5 == 0)
            engine.player(round % 3).sampleIn.push(tone(120.0 + round % 90, 20000 + round % 7000));
        if (handOver && round % 7 == 0)
            engine.player(1).pitchSemitones = round % 14 == 0 ? 2.0f : 0.0f;
        if (handOver && round % 11 == 0)
            engine.player(2).notesTranspose = true;
        if (handOver && round % 4 == 0)
            engine.player(round % 8).patternIn.push(steps(round));
        engine.releaseReturned();
        while (engine.popReturnedLaunch() != nullptr)
        {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    audio.join();
    feeder.stop();

    EXPECT_TRUE(std::all_of(run.left.begin(), run.left.end(), [](float v) { return std::isfinite(v); }));
    EXPECT_GT(engine.launchesApplied.load(), 0);
    EXPECT_GT(engine.workerWakes(), 0);
    EXPECT_EQ(quietWakes.load(), 0) << "blocks without player work woke workers";
    EXPECT_GE(engine.player(0).stretchersTaken.load() + engine.player(1).stretchersTaken.load(), 2);
}
