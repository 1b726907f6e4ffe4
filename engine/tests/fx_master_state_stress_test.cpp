// The message thread writes master settings while the audio thread runs the chain and writes the
// meters back; no lock is taken. Run under ThreadSanitizer by tools/test.sh.

#include "corvel/audio/MasterChain.h"
#include "corvel/audio/MasterState.h"
#include "corvel/session/SessionData.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

TEST(MasterStateStress, SettingsAndMetersCrossThreadsWithoutLocks)
{
    auto state = std::make_unique<corvel::MasterState>();
    auto chain = std::make_unique<corvel::MasterChain>();
    chain->prepare(48000.0, 128);
    std::atomic<bool> stop{ false };
    std::atomic<int> messageRounds{ 0 };

    std::thread audio([&] {
        std::vector<float> l(128), r(128), send(128);
        // Runs on until the message thread has been busy alongside, however late it gets going.
        for (int block = 0; block < 2000 || messageRounds.load() < 200; ++block)
        {
            for (size_t i = 0; i < l.size(); ++i)
                l[i] = r[i] = send[i] = 0.5f * (float) std::sin(0.05 * (double) (block * 128 + (int) i));
            chain->configure(*state, 128, 120.0);
            chain->processSends(send.data(), send.data(), send.data(), send.data(), l.data(), r.data(), 128);
            chain->processMain(*state, l.data(), r.data(), nullptr, nullptr, 128, nullptr, nullptr);
        }
        stop = true;
    });

    corvel::SessionData loud, quiet;
    loud.clipOn = loud.compOn = true;
    loud.masterVolume = 1.0f;
    quiet.limitOn = false;
    quiet.filterPos = -0.5f;
    float seen = 0.0f;
    bool reductionNeverPositive = true;
    for (int i = 0; ! stop; ++i)
    {
        corvel::applyMaster(i % 2 ? loud : quiet, *state, i % 3 == 0);
        state->reverbSize = (float) (i % 10) / 10.0f;
        state->delayFeel = i % 3;
        seen = std::max(seen, state->outputPeak.load());
        reductionNeverPositive = reductionNeverPositive && state->chainMeters[1].load() <= 0.0f;
        corvel::SessionData snapshot;
        corvel::snapshotMaster(*state, snapshot);
        ++messageRounds;
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_GT(seen, 0.0f);
    EXPECT_TRUE(reductionNeverPositive);
}
