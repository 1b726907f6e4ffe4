#include "WaitUntil.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/audio/StretchFeeder.h"
#include "corvel/audio/Stretcher.h"
#include "corvel/audio/StretcherFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using corvel::IStretcher;
using corvel::PlayerState;
using corvel::StretchFeeder;
using corvel::StretchSettings;

// A returned stretcher the test can watch: which calls the feeder made and whether it died.
struct Watch
{
    int resets = 0, primes = 0;
    bool destroyed = false;
};

class WatchedStretcher final : public IStretcher
{
public:
    WatchedStretcher(StretchSettings s, Watch& w) : own(s), watch(w) {}
    ~WatchedStretcher() override { watch.destroyed = true; }
    StretchSettings settings() const override { return own; }
    int32_t sampleRate() const override { return own.sampleRate; }
    void reset() override { ++watch.resets; }
    void prime(float*, float*, int32_t) override { ++watch.primes; }
    void setParams(const corvel::StretchParams&) override {}
    int32_t inputWanted() const override { return 0; }
    int32_t outputAvailable() const override { return 0; }
    int32_t inputLatency() const override { return 0; }
    int32_t outputLatency() const override { return 0; }
    int32_t inputToOutput(int32_t n) const override { return n; }
    int32_t outputToInput(int32_t n) const override { return n; }
    double ratio() const override { return 1.0; }
    int32_t framesBuffered() const override { return 0; }
    int32_t push(const float*, const float*, int32_t) override { return 0; }
    int32_t pull(float*, float*, int32_t) override { return 0; }

private:
    StretchSettings own;
    Watch& watch;
};

// Plays the audio thread's part: take everything waiting in the inbox.
std::vector<PlayerState::StretcherPtr> takeAll(PlayerState& p)
{
    std::vector<PlayerState::StretcherPtr> taken;
    for (PlayerState::StretcherPtr s; p.stretcherIn.pop(s);)
    {
        ++p.stretchersTaken;
        taken.push_back(std::move(s));
    }
    return taken;
}

StretchSettings wantedFor(const PlayerState& p)
{
    return corvel::wantedStretchSettings(48000, p.stretchParams(120.0, 48000, 48000, 0.0f));
}

TEST(StretchFeeder, KeepsOnePrimedStretcherWaitingAndReplacesATakenOne)
{
    PlayerState player;
    StretchFeeder feeder;
    feeder.addPlayer(player);
    EXPECT_TRUE(player.feederRequested.load());

    feeder.pass();
    feeder.pass();
    auto first = takeAll(player);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->settings(), (StretchSettings{ 48000, 0, 4096, 1024, -1 }));
    EXPECT_EQ(first[0]->outputAvailable(), 0);

    feeder.pass();
    feeder.pass();
    EXPECT_EQ(takeAll(player).size(), 1u);
}

TEST(StretchFeeder, BuildsASteadyStretcherAtPitchOneAndAMovingOneOnceThePitchMoves)
{
    PlayerState player;
    StretchFeeder feeder;
    feeder.addPlayer(player);
    feeder.pass();
    player.notesTranspose = true; // what the voice says after a transposed note
    feeder.pass();
    const auto waiting = takeAll(player);
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_FALSE(waiting[0]->settings().pitchMoves);
    EXPECT_TRUE(waiting[1]->settings().pitchMoves);
    EXPECT_EQ(waiting[1]->settings(), wantedFor(player));
}

TEST(StretchFeeder, ASettingsChangeAddsOneStretcherAndNoMore)
{
    PlayerState player;
    StretchFeeder feeder;
    feeder.addPlayer(player);
    feeder.pass();
    player.sigBlock = 2048;
    feeder.pass();
    feeder.pass();
    feeder.pass();
    const auto waiting = takeAll(player);
    ASSERT_EQ(waiting.size(), 2u);
    EXPECT_EQ(waiting[0]->settings().p1, 4096);
    EXPECT_EQ(waiting[1]->settings().p1, 2048);
}

TEST(StretchFeeder, ASweepSaysWhetherItWorkedAndAFeederAtRestStillAnswersAChange)
{
    PlayerState player;
    StretchFeeder feeder;
    feeder.addPlayer(player);
    EXPECT_TRUE(feeder.pass()) << "the first stretcher was built";
    EXPECT_FALSE(feeder.pass()) << "nothing to do";
    player.sigBlock = 2048;
    EXPECT_TRUE(feeder.pass());
    EXPECT_FALSE(feeder.pass());
    takeAll(player);

    // Its thread, with nothing to do for long enough to look less often, still builds the
    // stretcher a change asks for. (Resting is the thread's own business and shows nowhere: the
    // test only gives it the idle sweeps it takes, twice over.)
    const auto restingTime = std::chrono::milliseconds(StretchFeeder::kPassesBeforeResting * 2);
    const auto arrived = [&player] { return ! player.stretcherIn.empty(); };
    feeder.start(48000);
    ASSERT_TRUE(corvel::test::waitUntil(arrived));
    std::this_thread::sleep_for(restingTime);
    ASSERT_EQ(takeAll(player).size(), 1u);
    ASSERT_TRUE(corvel::test::waitUntil(arrived)) << "the one that replaces the taken one";
    takeAll(player);
    std::this_thread::sleep_for(restingTime);
    player.notesTranspose = true;
    bool moving = false;
    EXPECT_TRUE(corvel::test::waitUntil([&] {
        for (auto& s : takeAll(player))
            moving = moving || s->settings().pitchMoves;
        return moving;
    }));
    feeder.stop();
}

TEST(StretchFeeder, ResamplingPlayersGetNoneAndTheirReturnsAreDestroyed)
{
    struct Case
    {
        bool pitchMode, poly;
        int engine;
    };
    for (const Case c : { Case{ true, false, 3 }, Case{ false, true, 0 }, Case{ false, false, 1 } })
    {
        PlayerState player;
        player.pitchMode = c.pitchMode;
        player.poly = c.poly;
        player.engine = c.engine;
        StretchFeeder feeder;
        feeder.addPlayer(player);
        Watch w;
        player.stretcherOut.push(std::make_unique<WatchedStretcher>(wantedFor(player), w));
        feeder.pass();
        EXPECT_TRUE(player.stretcherIn.empty()) << c.engine;
        EXPECT_TRUE(player.stretcherOut.empty());
        EXPECT_TRUE(w.destroyed);
    }
}

TEST(StretchFeeder, AMatchingReturnIsResetAndReprimedOthersAreDestroyed)
{
    PlayerState player;
    StretchFeeder feeder;
    feeder.addPlayer(player);
    feeder.pass();
    auto taken = takeAll(player); // the voice holds the first one

    Watch stale, match, spare;
    StretchSettings old = wantedFor(player);
    old.p1 = 512;
    player.stretcherOut.push(std::make_unique<WatchedStretcher>(old, stale));
    player.stretcherOut.push(std::make_unique<WatchedStretcher>(wantedFor(player), match));
    player.stretcherOut.push(std::make_unique<WatchedStretcher>(wantedFor(player), spare));
    feeder.pass();

    EXPECT_TRUE(stale.destroyed);
    EXPECT_TRUE(spare.destroyed);
    EXPECT_FALSE(match.destroyed);
    EXPECT_EQ(match.resets, 1);
    EXPECT_EQ(match.primes, 1);
    auto waiting = takeAll(player);
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_NE(dynamic_cast<WatchedStretcher*>(waiting[0].get()), nullptr);
}

TEST(StretchFeeder, StartTwiceOnlyChangesTheRateAndStopBeforeStartIsHarmless)
{
    StretchFeeder idle;
    idle.stop();
    EXPECT_FALSE(idle.running());

    PlayerState player;
    StretchFeeder feeder;
    feeder.addPlayer(player);
    // Waits, as the voice would, for a stretcher built at the given rate.
    auto arrivesAt = [&player](int rate) {
        return corvel::test::waitUntil([&] {
            bool arrived = false;
            for (auto& s : takeAll(player))
                arrived = arrived || s->settings().sampleRate == rate;
            return arrived;
        });
    };
    feeder.start(44100);
    EXPECT_TRUE(arrivesAt(44100));
    feeder.start(96000);
    EXPECT_TRUE(feeder.running());
    EXPECT_EQ(feeder.rate(), 96000);
    EXPECT_TRUE(arrivesAt(96000));
    feeder.stop();
    EXPECT_FALSE(feeder.running());
}
} // namespace
