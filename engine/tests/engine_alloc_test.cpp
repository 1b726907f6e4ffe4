// The render block touches the heap not at all: 10,000 blocks of a busy session while the
// message thread's part hands over patterns, fills, samples, slice sets and scene launches and
// takes back what comes out of the return rings.

#include "AllocationCounter.h"
#include "BusySession.h"

#include "corvel/audio/Engine.h"
#include "corvel/audio/RenderPool.h"
#include "corvel/audio/Transport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace corvel;
using corvel::test::CountAllocations;
using corvel::test::CountAllocationsElsewhere;

namespace
{
constexpr int kBlock = 256;

SamplePtr tone(double freq, int frames) { return corvel::test::toneSample(freq, frames); }

PatternPtr steps(int salt) { return corvel::test::sixteenthSteps(salt); }

/** What the main window's timer and the stretch feeder do with the return rings. */
void drainReturns(Engine& engine)
{
    engine.releaseReturned();
    for (int i = 0; i < Engine::kPlayers; ++i)
    {
        PlayerState::StretcherPtr stretcher;
        while (engine.player(i).stretcherOut.pop(stretcher))
            stretcher.reset();
    }
}

std::unique_ptr<SceneLaunch> sceneChange(int salt)
{
    auto launch = std::make_unique<SceneLaunch>();
    launch->session.players.resize(kPlayerCount);
    launch->tempo = salt % 2 == 0 ? 118.0 : 124.0;
    for (int i = 0; i < 6; ++i)
    {
        LaunchSlot& slot = launch->slots[(size_t) i];
        slot.run = true;
        slot.audible = (i + salt) % 4 != 0;
        slot.notesChanged = true;
        slot.pattern = steps(salt + i);
        slot.fillChanged = i == 2;
        slot.fillPattern = steps(salt + 7);
        slot.soundChanged = i == 1;
        slot.sample = i == 1 ? tone(330.0 + salt, 9000) : nullptr;
        launch->session.players[(size_t) i].mode = kOneShot;
        launch->session.players[(size_t) i].engine = kPitch;
    }
    return launch;
}
} // namespace

TEST(EngineAllocations, TenThousandBlocksWithHandOversAllocateAndFreeNothing)
{
    // On the audio thread alone, and with the players shared with worker threads.
    for (const int workers : { 0, 3 })
    {
        SCOPED_TRACE(workers);
        Transport transport;
        transport.prepare(48000.0);
        transport.setTempo(120.0);
        setenv(RenderPool::kWorkersVariable, std::to_string(workers).c_str(), 1);
        Engine engine;
        setenv(RenderPool::kWorkersVariable, "0", 1);
        ASSERT_EQ(engine.renderWorkers(), workers);
        engine.prepare(48000.0, kBlock);

        for (int i = 0; i < 8; ++i)
        {
            PlayerState& p = engine.player(i);
            p.mode = i == 5 ? kSlice : kOneShot;
            p.engine = kPitch;
            p.poly = i == 3;
            p.gateOn = i % 2 == 1;
            p.isSidechainSource = i == 0;
            p.sidechainAmount.jump(i == 0 ? 0.0f : 0.5f);
            p.delaySend.jump(0.2f);
            p.reverbSend.jump(0.3f);
            p.drive.jump(0.3f);
            p.eqLowGainDb.jump(2.0f);
            p.sampleIn.push(tone(110.0 * (i + 1), 12000));
            p.patternIn.push(steps(i));
            p.startRequest = 0;
        }
        engine.player(5).slicesIn.push(std::make_shared<SliceSet>(SliceSet{ { 0.0f, 0.25f, 0.5f, 0.75f } }));
        engine.player(2).fillIn.push(steps(9));
        engine.master.clipOn = true;
        engine.master.compOn = true;
        engine.master.filterPos.jump(0.3f);

        const auto input = corvel::test::sine(440.0, 48000.0, kBlock, 0.2f);
        PlayerInputs inputs{};
        inputs[7].left = input.data();
        std::vector<float> outL(kBlock), outR(kBlock), takeL(kBlock), takeR(kBlock), click(kBlock, 0.0f);
        transport.setPlaying(true);

        auto block = [&](int b) {
            transport.applyPendingTempo();
            engine.render(transport, outL.data(), outR.data(), kBlock, click.data(), click.data(),
                          b % 3 == 0 ? &inputs : nullptr, takeL.data(), takeR.data());
            const double tempo = engine.pendingTempo.exchange(0.0);
            if (tempo > 0.0)
                transport.setTempo(tempo);
            transport.advance(kBlock);
        };
        for (int b = 0; b < 400; ++b)
        {
            block(b);
            drainReturns(engine);
        }

        CountAllocationsElsewhere workersCount;
        CountAllocations count;
        for (int b = 0; b < 10000; ++b)
        {
            count.pause();
            drainReturns(engine);
            if (b % 37 == 0)
                engine.player(b % 8).patternIn.push(steps(b));
            if (b % 211 == 0)
                engine.player(2).fillIn.push(steps(b + 1));
            if (b % 499 == 0)
                engine.player(b % 8).sampleIn.push(tone(200.0 + b % 300, 6000 + b % 5000));
            if (b % 613 == 0)
                engine.player(5).slicesIn.push(std::make_shared<SliceSet>(SliceSet{ { 0.0f, 0.5f } }));
            if (b % 1000 == 500)
            {
                auto launch = sceneChange(b);
                engine.pushLaunch(launch);
            }
            if (b % 97 == 0)
                engine.player(3).setHeldNote(b % 12, b % 194 == 0);
            count.resume();
            block(b);
        }
        EXPECT_EQ(count.allocations(), 0);
        EXPECT_EQ(count.frees(), 0);
        EXPECT_EQ(workersCount.allocations(), 0);
        EXPECT_EQ(workersCount.frees(), 0);
        EXPECT_GE(engine.launchesApplied.load(), 9);
        EXPECT_EQ(engine.stallCount(), 0);
    }
}
