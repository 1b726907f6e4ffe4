// A worker held inside a player across many blocks: the audio thread never waits for it. The
// player is left out of the mix and its sample, commands and scene launch wait; the other
// players go on; once the worker lets go, everything that waited applies. The wait for it ends
// at the players' share of the block, counted from the device's callback. Run under
// ThreadSanitizer by tools/test.sh as well.

#include "BusySession.h"
#include "EngineRun.h"
#include "WorkerHold.h"

#include "corvel/audio/Engine.h"
#include "corvel/audio/RenderPool.h"
#include "corvel/audio/Transport.h"
#include "corvel/rig/AudioHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

using namespace corvel;

namespace
{
constexpr int kBlock = 256;
constexpr int kHeld = Engine::kPlayers - 1;

/** A queued stop gives an idle player work for one block, so it goes to a worker rather than
    being looked at on the audio thread. */
void giveWork(Engine& engine)
{
    PlayerEvent stop;
    stop.type = PlayerEvent::kStop;
    engine.player(kHeld).events.push(stop);
}

float loudest(const corvel::test::EngineRun& run)
{
    float peak = 0.0f;
    for (size_t i = 0; i < run.blockL.size(); ++i)
        peak = std::max({ peak, std::abs(run.blockL[i]), std::abs(run.blockR[i]) });
    return peak;
}
} // namespace

TEST(EngineRenderLatePlayer, APlayerAWorkerStillRendersIsLeftAloneUntilItIsDoneAndNothingWaitsForIt)
{
    corvel::test::WorkerHold hold(kHeld); // outlives the engine, whose workers call it
    corvel::test::EngineRun run(kBlock, 48000.0, 120.0, 1);
    Engine& engine = run.engine;
    ASSERT_EQ(engine.renderWorkers(), 1);
    engine.setPlayerHook(&corvel::test::WorkerHold::hook, &hold);
    run.transport.setPlaying(true);

    for (int attempt = 0; attempt < 100 && ! hold.held.load(); ++attempt)
    {
        hold.armed = true;
        giveWork(engine);
        run.step();
    }
    ASSERT_TRUE(hold.held.load());
    const int64_t lateBefore = engine.lateBlocks();
    EXPECT_GE(lateBefore, 1);

    // While the worker is inside it, the held player gets a sound, a launch command and a scene.
    PlayerState& p = engine.player(kHeld);
    p.mode = kLoop;
    p.engine = kPitch;
    p.sampleBpm.jump(120.0f);
    p.bpmManual = true;
    p.loopLengthBarsX100 = 100;
    p.sampleIn.push(corvel::test::toneSample(220.0, 48000, 0.4f));
    p.command = PlayerState::kCommandLaunch;
    auto launch = std::make_unique<SceneLaunch>();
    launch->launchBar = 0;
    LaunchSlot& slot = launch->slots[(size_t) kHeld];
    slot.run = true;
    slot.audible = true;
    slot.notesChanged = true;
    slot.pattern = makePattern({ { 0.0, 4.0, 0, 1.0f } }, 4.0);
    ASSERT_TRUE(engine.pushLaunch(launch));

    constexpr int kHeldBlocks = 40;
    for (int b = 0; b < kHeldBlocks; ++b)
    {
        engine.player(0).command = PlayerState::kCommandLaunch;
        run.step(); // returns although the worker never lets go
        EXPECT_EQ(loudest(run), 0.0f) << "the held player is left out of block " << b;
        EXPECT_EQ(engine.player(0).command.load(), PlayerState::kCommandNone) << "the other players go on";
    }
    EXPECT_EQ(p.command.load(), PlayerState::kCommandLaunch) << "the command waits";
    EXPECT_FALSE(p.sampleIn.empty()) << "the sample waits";
    EXPECT_EQ(engine.launchesApplied.load(), 0) << "the scene waits";
    EXPECT_GE(engine.lateBlocks(), lateBefore + kHeldBlocks);

    hold.release = true;
    int blocks = 0;
    for (; blocks < 20000 && p.command.load() != PlayerState::kCommandNone; ++blocks)
        run.step();
    EXPECT_EQ(p.command.load(), PlayerState::kCommandNone) << "the command applies once the worker is done";
    float heard = 0.0f;
    for (int b = 0; b < 1000 && heard == 0.0f; ++b)
    {
        run.step();
        heard = loudest(run);
    }
    EXPECT_GT(heard, 0.01f) << "the held player sounds again";
    EXPECT_TRUE(p.sampleIn.empty());
    EXPECT_EQ(engine.launchesApplied.load(), 1);
}

TEST(EngineRenderLatePlayer, TheWaitForAWorkerEndsAtAShareOfTheBlockCountedFromTheCallbacksStart)
{
    // The longest block, whose callback spent all of it before the render began: the players'
    // share ended before the render started, so the render leaves the held player at once. A
    // render that counted from its own start would give the worker 119 ms, and the worker lets
    // go well inside that: only a render that counts from the callback finds it still held.
    // (How closely the wait keeps to the share is bench_late_worker's to measure.)
    constexpr int kLongBlock = Engine::kMaxBlock;
    const int64_t blockNanos = int64_t(kLongBlock / 48000.0 * 1e9);
    corvel::test::WorkerHold hold(kHeld); // outlives the engine, whose workers call it
    corvel::test::EngineRun run(kLongBlock, 48000.0, 120.0, 1);
    Engine& engine = run.engine;
    ASSERT_EQ(engine.renderWorkers(), 1);
    for (int b = 0; b < 20; ++b) // the worker is up and asleep
    {
        giveWork(engine);
        run.step();
    }
    engine.setPlayerHook(&corvel::test::WorkerHold::hook, &hold);

    // Lets the worker go 30 ms into its hold (a busy machine may make that later, which could
    // only hide a render that waited too long, never fail one that did not).
    std::thread letGo([&hold] {
        while (! hold.held.load())
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        hold.release = true;
    });
    for (int attempt = 0; attempt < 100 && ! hold.held.load(); ++attempt)
    {
        hold.armed = true;
        giveWork(engine);
        engine.setCallbackStart(RenderPool::now() - blockNanos);
        run.step();
    }
    const bool held = hold.held.load();
    hold.held = true; // lets the helper end whatever happened
    letGo.join();
    ASSERT_TRUE(held);
    EXPECT_EQ(engine.lateBlocks(), 1) << "the render waited for the held worker";
    engine.settleWorkers();
}

TEST(EngineRenderLatePlayer, AStoppedDeviceWaitsForAWorkerStillInsideAPlayer)
{
    corvel::test::WorkerHold hold(kHeld); // outlives the host, whose workers call it
    setenv(RenderPool::kWorkersVariable, "1", 1);
    AudioHost host;
    setenv(RenderPool::kWorkersVariable, "0", 1);
    ASSERT_EQ(host.engine.renderWorkers(), 1);
    host.prepareForDevice(48000.0, kBlock, 0, 0);
    host.engine.setPlayerHook(&corvel::test::WorkerHold::hook, &hold);
    std::vector<float> left(kBlock), right(kBlock), input(kBlock, 0.1f);
    const float* inputs[1] = { input.data() };
    for (int attempt = 0; attempt < 100 && ! hold.held.load(); ++attempt)
    {
        hold.armed = true;
        giveWork(host.engine);
        host.renderBlock(inputs, 1, left.data(), right.data(), kBlock, nullptr, nullptr);
    }
    ASSERT_TRUE(hold.held.load());

    // The device's buffers go once it has stopped: the stop must outwait the worker.
    std::atomic<bool> stopped{ false };
    std::thread device([&] {
        host.audioDeviceStopped();
        stopped = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(stopped.load());
    hold.release = true;
    device.join();
    EXPECT_TRUE(stopped.load());
}
