// The players rendered on worker threads give the same output, to the bit, as the players
// rendered one after another on the audio thread: 10,000 blocks of a busy session with
// stretched loops, a stretcher hand-over, launches with sample swaps, live input, and a rest
// in which every player falls quiet. Workers sleep while the players are quiet and wake only
// for players with work.

#include "BusySession.h"
#include "EngineRun.h"
#include "WaitUntil.h"

#include "corvel/audio/Engine.h"
#include "corvel/audio/RenderPool.h"
#include "corvel/audio/StretchFeeder.h"
#include "corvel/audio/Transport.h"
#include "corvel/platform/ThreadUrgency.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace corvel;

namespace
{
constexpr int kBlock = 256;
constexpr int kBlocks = 10000;

SamplePtr tone(double freq, int frames) { return corvel::test::toneSample(freq, frames, 0.4f); }

PatternPtr steps(int salt) { return corvel::test::sixteenthSteps(salt); }

/** An engine with its own feeder, driven block by block; its workers come from the variable. */
struct Rendering
{
    Transport transport;
    std::unique_ptr<Engine> engine;
    StretchFeeder feeder;
    std::vector<float> outL = std::vector<float>(kBlock), outR = std::vector<float>(kBlock);
    std::vector<float> takeL = std::vector<float>(kBlock), takeR = std::vector<float>(kBlock);
    std::vector<float> heard;

    explicit Rendering(int workers)
    {
        setenv(RenderPool::kWorkersVariable, std::to_string(workers).c_str(), 1);
        engine = std::make_unique<Engine>();
        setenv(RenderPool::kWorkersVariable, "0", 1);
        engine->setWaitsForEveryPlayer(true);
        transport.prepare(48000.0);
        transport.setTempo(120.0);
        transport.applyPendingTempo();
        engine->prepare(48000.0, kBlock);
        for (int i = 0; i < Engine::kPlayers; ++i)
        {
            PlayerState& p = engine->player(i);
            const bool stretched = i < 3;
            if (stretched)
                feeder.addPlayer(p);
            p.mode = stretched || i % 5 == 0 ? kLoop : kOneShot;
            p.engine = stretched ? kSignalsmith : kPitch;
            p.sampleBpm.jump(110.0f);
            p.bpmManual = true;
            p.loopLengthBarsX100 = 100;
            p.poly = i == 7;
            p.gateOn = i % 2 == 1;
            p.isSidechainSource = i == 4 || i == 9;
            p.sidechainAmount.jump(i == 4 ? 0.0f : 0.5f);
            p.delaySend.jump(0.1f * float(i % 4));
            p.reverbSend.jump(0.05f * float(i % 5));
            p.drive.jump(i % 3 == 0 ? 0.4f : 0.0f);
            p.eqLowGainDb.jump(float(i % 5) - 2.0f);
            p.eqLpFreq.jump(4000.0f + 500.0f * float(i));
            p.pitchSemitones = i == 2 ? 3.0f : 0.0f; // a moving pitch: the other stretcher kind
            p.sampleIn.push(tone(110.0 * (i + 1), 40000 + 1000 * i));
            p.patternIn.push(steps(i));
            if (i % 7 != 6) // the others stay quiet until a launch takes them
                p.command = PlayerState::kCommandLaunch;
        }
        engine->master.clipOn = true;
        engine->master.compOn = true;
        engine->master.limitOn = true;
        engine->master.sidechainOn = true;
        engine->master.reverbDecay.jump(0.6f);
        engine->master.delayFeedback.jump(0.4f);
        transport.setPlaying(true);
    }

    void block(int b, const PlayerInputs* inputs)
    {
        // A rest: the players fall quiet and render on the audio thread, then wake workers again.
        if (b == 5000 || b == 5600)
            transport.setPlaying(b == 5600);
        if (b == 3000)
            engine->player(1).notesTranspose = true; // a playing loop's stretcher is handed over
        if (b % 1500 == 700)
        {
            auto launch = std::make_unique<SceneLaunch>();
            launch->session.players.resize(kPlayerCount);
            for (int i = 3; i < 8; ++i)
            {
                LaunchSlot& slot = launch->slots[(size_t) i];
                slot.run = true;
                slot.audible = (i + b) % 4 != 0;
                slot.notesChanged = true;
                slot.pattern = steps(b + i);
                slot.soundChanged = i == 5;
                slot.sample = i == 5 ? tone(300.0 + b % 7, 30000) : nullptr;
                launch->session.players[(size_t) i].mode = kOneShot;
                launch->session.players[(size_t) i].engine = kPitch;
            }
            engine->pushLaunch(launch);
        }
        if (b % 4 == 0)
            feeder.pass();
        transport.applyPendingTempo();
        engine->render(transport, outL.data(), outR.data(), kBlock, nullptr, nullptr, inputs, takeL.data(),
                       takeR.data());
        const double tempo = engine->pendingTempo.exchange(0.0);
        if (tempo > 0.0)
            transport.setTempo(tempo);
        transport.advance(kBlock);
        engine->releaseReturned();
        for (const auto* buffer : { &outL, &outR, &takeL, &takeR })
            heard.insert(heard.end(), buffer->begin(), buffer->end());
    }
};
} // namespace

TEST(EngineRenderWorkers, OneThreeAndSevenWorkersRenderTenThousandBlocksToTheSameBitsAsTheAudioThreadAlone)
{
    Rendering serial(0);
    std::vector<std::unique_ptr<Rendering>> parallel;
    for (const int workers : { 1, 3, 7 })
    {
        parallel.push_back(std::make_unique<Rendering>(workers));
        ASSERT_EQ(parallel.back()->engine->renderWorkers(), workers);
    }
    ASSERT_EQ(serial.engine->renderWorkers(), 0);

    const auto input = corvel::test::sine(440.0, 48000.0, kBlock, 0.2f);
    PlayerInputs inputs{};
    inputs[12].left = input.data();
    int firstDifference[3] = { -1, -1, -1 };
    float loudest = 0.0f;
    int64_t restingWakes[3] = { 0, 0, 0 };
    for (int b = 0; b < kBlocks; ++b)
    {
        const bool resting = b >= 5000 && b < 5600; // the live input rests too
        const PlayerInputs* live = b % 3 == 0 && ! resting ? &inputs : nullptr;
        serial.block(b, live);
        for (size_t k = 0; k < parallel.size(); ++k)
        {
            const int64_t wakes = parallel[k]->engine->workerWakes();
            parallel[k]->block(b, live);
            if (b >= 5400 && b < 5600) // long enough at rest for every tail to have died away
                restingWakes[k] += parallel[k]->engine->workerWakes() - wakes;
            if (firstDifference[k] < 0 && parallel[k]->heard != serial.heard)
                firstDifference[k] = b;
            parallel[k]->heard.clear();
        }
        for (const float v : serial.heard)
            loudest = std::max(loudest, std::abs(v));
        serial.heard.clear();
    }
    for (size_t k = 0; k < parallel.size(); ++k)
    {
        SCOPED_TRACE(parallel[k]->engine->renderWorkers());
        EXPECT_EQ(firstDifference[k], -1) << "the first block that differs";
        EXPECT_EQ(parallel[k]->engine->lateBlocks(), 0);
        EXPECT_EQ(restingWakes[k], 0) << "a block at rest woke a worker";
    }
    EXPECT_GT(loudest, 0.1f);
    // The session is busy enough to mean something: the stretchers came and one was handed over.
    EXPECT_GE(serial.engine->player(1).stretchersTaken.load(), 2);
    EXPECT_TRUE(serial.engine->voicesOf(1).mainVoice.stretcher()->settings().pitchMoves);
    EXPECT_EQ(serial.engine->stallCount(), 0);
}

namespace
{
/** The kernel's stat fields of each of this process's render workers, from field 3 (the state)
    on: utime and stime are fields 14 and 15, the real-time priority 40. */
std::vector<juce::StringArray> renderWorkerStats()
{
    std::vector<juce::StringArray> stats;
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
    {
        // The kernel's files give no length, which JUCE's readers go by.
        auto read = [&task](const char* name) {
            std::ifstream in(task.getChildFile(name).getFullPathName().toStdString());
            return juce::String(std::string(std::istreambuf_iterator<char>(in), {}));
        };
        if (read("comm").trim() == "Corvel render")
            stats.push_back(
                juce::StringArray::fromTokens(read("stat").fromLastOccurrenceOf(")", false, false).trim(), " ", ""));
    }
    return stats;
}

/** True when every render worker sleeps in the kernel. */
bool renderWorkersAsleep()
{
    const auto stats = renderWorkerStats();
    return ! stats.empty()
           && std::all_of(stats.begin(), stats.end(), [](const juce::StringArray& fields) { return fields[0] == "S"; });
}

/** CPU clock ticks the kernel has charged to this process's render workers. */
int64_t renderWorkerTicks()
{
    int64_t ticks = 0;
    for (const auto& fields : renderWorkerStats())
        if (fields.size() > 13)
            ticks += fields[11].getLargeIntValue() + fields[12].getLargeIntValue();
    return ticks;
}

/** The real-time priorities of this process's render workers (0: ordinary scheduling). */
std::vector<int> renderWorkerPriorities()
{
    std::vector<int> priorities;
    for (const auto& fields : renderWorkerStats())
        priorities.push_back(fields.size() > 38 ? fields[37].getIntValue() : -1);
    return priorities;
}

struct Counted
{
    std::array<int, RenderPool::kMaxTasks> runs{};
    static void task(void* context, int index) { ++static_cast<Counted*>(context)->runs[(size_t) index]; }
};
} // namespace

TEST(EngineRenderWorkers, AFreshPoolWakesOneWorkerPerTaskAndNoneForABlockWithoutTasks)
{
    Counted counted;
    RenderPool pool(3, 24, &Counted::task, &counted);
    struct Case
    {
        uint32_t tasks;
        int64_t wakesAtMost;
    };
    // The first case is exact: nothing is left of an earlier wake.
    pool.stillRunning();
    pool.start(0b101);
    EXPECT_EQ(pool.wakes(), 2);
    EXPECT_EQ(pool.finish(0), 0u);
    for (const auto& c : { Case{ 0, 0 }, Case{ 0b1, 1 }, Case{ 0xffffff, 3 }, Case{ 0, 0 } })
    {
        const auto before = counted.runs;
        const int64_t wakes = pool.wakes();
        EXPECT_EQ(pool.stillRunning(), 0u);
        pool.start(c.tasks);
        EXPECT_EQ(pool.finish(0), 0u);
        EXPECT_LE(pool.wakes() - wakes, c.wakesAtMost) << c.tasks;
        if (c.tasks == 0)
        {
            EXPECT_EQ(pool.wakes(), wakes);
        }
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(counted.runs[(size_t) i] - before[(size_t) i], int((c.tasks >> i) & 1u)) << "task " << i;
    }
}

TEST(EngineRenderWorkers, WorkersSleepWhilePlayersAreQuietAndWakeOnlyForPlayersWithWork)
{
    corvel::test::EngineRun run(kBlock, 48000.0, 120.0, 3);
    Engine& engine = run.engine;
    ASSERT_EQ(engine.renderWorkers(), 3);
    for (int i = 0; i < Engine::kPlayers; ++i)
    {
        PlayerState& p = engine.player(i);
        p.mode = kOneShot;
        p.engine = kPitch;
        p.sampleIn.push(tone(110.0 * (i + 1), 20000));
        p.patternIn.push(steps(i));
    }
    // 24 loaded players, the transport stopped: at the device's pace, no block wakes a worker
    // and the workers use no CPU time.
    for (int b = 0; b < 20; ++b)
        run.step();
    ASSERT_TRUE(corvel::test::waitUntil(renderWorkersAsleep)) << "the workers are done with the blocks before";
    const int64_t ticks = renderWorkerTicks();
    const int64_t wakes = engine.workerWakes();
    for (int b = 0; b < 200; ++b)
    {
        run.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(engine.workerWakes(), wakes);
    EXPECT_LE(renderWorkerTicks() - ticks, 1) << "a worker ran between blocks";

    // Two players running: at most two wakes a block.
    run.transport.setPlaying(true);
    engine.player(3).startRequest = 0;
    engine.player(17).startRequest = 0;
    constexpr int kPlaying = 400;
    for (int b = 0; b < kPlaying; ++b)
        run.step();
    EXPECT_GT(engine.workerWakes(), wakes);
    EXPECT_LE(engine.workerWakes() - wakes, 2 * kPlaying);
}

TEST(EngineRenderWorkers, WorkersRunOneStepBelowTheAudioThreadsRealTimePriorityAndNeverAboveIt)
{
    Counted counted;
    RenderPool pool(2, 4, &Counted::task, &counted);
    struct Case
    {
        int audio, workers;
    };
    // An audio thread without real-time scheduling last, as the test's own thread began.
    for (const auto& c : { Case{ 50, RenderPool::kWorkerPriority }, Case{ 6, 5 }, Case{ 1, 1 }, Case{ 0, 0 } })
    {
        if (! corvel::platform::setCallingThreadRealtimePriority(c.audio))
            GTEST_SKIP() << "this system refuses real-time scheduling";
        pool.settle();               // as at a device start: the thread that renders may be another now
        for (int b = 0; b < 50; ++b) // both workers woken, each at least once
        {
            pool.stillRunning();
            pool.start(0b11);
            pool.finish(0);
        }
        EXPECT_EQ(pool.workerPriority(), c.workers) << c.audio;
        // A worker takes its priority when it wakes: blocks go on until both have.
        corvel::test::waitUntil([&] {
            pool.stillRunning();
            pool.start(0b11);
            pool.finish(0);
            return renderWorkerPriorities() == std::vector<int>(2, c.workers);
        });
        EXPECT_EQ(renderWorkerPriorities(), std::vector<int>(2, c.workers)) << c.audio;
    }
}

TEST(EngineRenderWorkers, TheVariableSetsTheWorkerCountWithinZeroToSeven)
{
    struct Case
    {
        const char* value;
        int workers;
    };
    for (const auto& c : { Case{ "0", 0 }, Case{ "1", 1 }, Case{ "7", 7 }, Case{ "12", 7 }, Case{ "-3", 0 } })
    {
        setenv(RenderPool::kWorkersVariable, c.value, 1);
        EXPECT_EQ(RenderPool::workersFromEnvironment(), c.workers) << c.value;
        EXPECT_EQ(Engine().renderWorkers(), c.workers) << c.value;
    }
    unsetenv(RenderPool::kWorkersVariable);
    EXPECT_LE(RenderPool::workersFromEnvironment(), 7);
    EXPECT_GE(RenderPool::workersFromEnvironment(), 0);
    setenv(RenderPool::kWorkersVariable, "0", 1);
}
