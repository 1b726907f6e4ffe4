// Run under ThreadSanitizer by tools/test.sh: the feeder thread builds and primes while a
// consumer thread plays the voices' part and the test thread edits a player's settings.
#include "WaitUntil.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/audio/ResampleStretcher.h"
#include "corvel/audio/StretchFeeder.h"
#include "corvel/audio/StretcherFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using corvel::PlayerState;
using corvel::test::waitUntil;
using Ptr = PlayerState::StretcherPtr;

std::vector<Ptr> popAll(PlayerState& p)
{
    std::vector<Ptr> out;
    for (Ptr s; p.stretcherIn.pop(s);)
        out.push_back(std::move(s));
    return out;
}

TEST(StretchFeederStress, OnePrimedStretcherPerPlayerWhileTheVoicesTakeAndReturn)
{
    PlayerState players[3];
    players[2].pitchMode = true; // resampled: the feeder never builds for it
    corvel::StretchFeeder feeder;
    for (auto& p : players)
        feeder.addPlayer(p);
    feeder.start(48000);

    std::atomic<bool> done{ false };
    std::atomic<int> takes{ 0 };
    std::atomic<int> lastTakenBlock{ 0 }; // player 1's
    std::thread voices([&] {
        Ptr current[3];
        std::vector<float> l(256, 0.1f), r(256, 0.1f);
        while (! done.load())
        {
            for (int i = 0; i < 3; ++i)
            {
                Ptr fresh;
                if (i == 2)
                {
                    fresh = std::make_unique<corvel::ResampleStretcher>(48000,
                                                                        players[2].stretchParams(120, 48000, 48000, 0));
                    players[2].stretcherOut.push(std::move(fresh)); // nothing to return but trying
                    continue;
                }
                if (! players[i].stretcherIn.pop(fresh))
                    continue;
                ++players[i].stretchersTaken;
                ++takes;
                if (i == 1)
                    lastTakenBlock = fresh->settings().p1;
                fresh->push(l.data(), r.data(), 256);
                fresh->pull(l.data(), r.data(), 256);
                if (current[i])
                    players[i].stretcherOut.push(std::move(current[i])); // a full ring drops it here
                current[i] = std::move(fresh);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        for (int i = 0; i < 3; ++i)
            if (current[i])
                players[i].stretcherOut.push(std::move(current[i]));
    });

    for (int round = 0; round < 6; ++round)
    {
        players[1].sigBlock = round % 2 == 0 ? 2048 : 4096;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    // The voices go once they have played a stretcher with player 1's last settings.
    EXPECT_TRUE(waitUntil([&] { return takes.load() > 20 && lastTakenBlock.load() == 4096; }));
    done = true;
    voices.join();

    // The voices are gone; once the feeder has settled, each time-stretch player has exactly one
    // stretcher with its current settings waiting, behind at most one stale one. A sweep after
    // the thread has stopped finds nothing more to build.
    ASSERT_TRUE(waitUntil([&] { return ! players[0].stretcherIn.empty() && ! players[1].stretcherIn.empty(); }));
    feeder.stop();
    feeder.pass();
    auto waiting0 = popAll(players[0]);
    auto waiting1 = popAll(players[1]);
    EXPECT_EQ(waiting0.size(), 1u);
    ASSERT_GE(waiting1.size(), 1u);
    ASSERT_LE(waiting1.size(), 2u);
    EXPECT_EQ(waiting1.back()->settings().p1, 4096);
    EXPECT_EQ(waiting1.front()->settings().p1, waiting1.size() == 2 ? 2048 : 4096);
    EXPECT_TRUE(players[2].stretcherIn.empty());
    EXPECT_TRUE(players[2].stretcherOut.empty());

    // The test thread is the voice now: having taken everything, it gets exactly one new
    // stretcher, and a settings change adds exactly one more.
    for (auto* list : { &waiting0, &waiting1 })
        players[list == &waiting0 ? 0 : 1].stretchersTaken += static_cast<int>(list->size());
    feeder.start(48000);
    ASSERT_TRUE(waitUntil([&] { return ! players[1].stretcherIn.empty(); }));
    players[1].sigBlock = 1024;
    std::vector<Ptr> after;
    const auto collect = [&] {
        for (auto& s : popAll(players[1]))
            after.push_back(std::move(s));
    };
    EXPECT_TRUE(waitUntil([&] {
        collect();
        return ! after.empty() && after.back()->settings().p1 == 1024;
    }));
    feeder.stop();
    feeder.pass();
    collect();
    EXPECT_EQ(popAll(players[0]).size(), 1u);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0]->settings().p1, 4096);
    EXPECT_EQ(after[1]->settings().p1, 1024);
}
} // namespace
