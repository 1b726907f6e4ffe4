#include "EngineRun.h"
#include "ToneProbe.h"
#include "VoiceHarness.h"

#include <gtest/gtest.h>

#include <memory>

using corvel::Engine;
using corvel::PlayerState;
using corvel::SceneLaunch;
using corvel::test::EngineRun;

namespace
{
constexpr int64_t kBar = 96000; // 120 BPM at 48000 Hz

corvel::SamplePtr sineSample(int frames, double freq = 1000.0)
{
    auto wave = corvel::test::sine(freq, 48000.0, frames);
    return std::make_shared<const corvel::SampleData>("sine", "/samples/sine.wav", wave, wave, 48000.0f);
}

std::unique_ptr<SceneLaunch> newLaunch(int64_t bar = -1)
{
    auto launch = std::make_unique<SceneLaunch>();
    launch->launchBar = bar;
    launch->session.players.resize(corvel::kPlayerCount);
    return launch;
}

void launchNow(EngineRun& run, int player) { run.engine.player(player).command = PlayerState::kCommandLaunch; }
} // namespace

TEST(EngineLaunch, SceneLaunchAppliesInTheBlockHoldingItsBar)
{
    EngineRun run(700);
    run.transport.setPlaying(true);
    run.runTo(2 * kBar + 5000);

    auto launch = newLaunch(8);
    launch->slots[0].run = launch->slots[0].audible = launch->slots[0].notesChanged = true;
    launch->slots[0].pattern = corvel::makePattern({ { 0.0, 1.0, 0, 1.0f } }, 4.0);
    launch->tempo = 128.0;
    ASSERT_TRUE(run.engine.pushLaunch(launch));

    const int64_t bar8 = 8 * kBar;
    int64_t readiedIn = -1, appliedIn = -1;
    run.runTo(9 * kBar, [&](int64_t start) {
        const auto& current = run.engine.launch;
        if (readiedIn < 0 && current != nullptr && current->slots[0].slotApplied)
            readiedIn = start;
        if (appliedIn < 0 && run.engine.launchesApplied.load() == 1)
            appliedIn = start;
    });

    EXPECT_LE(appliedIn, bar8);
    EXPECT_GT(appliedIn + run.block, bar8);
    // A player with a new part is readied 1536 frames (plus its stretcher's latency, none here)
    // before the bar.
    EXPECT_LE(readiedIn, bar8 - 1536);
    EXPECT_GT(readiedIn + run.block, bar8 - 1536);
    EXPECT_EQ(run.engine.player(0).runState.load(), PlayerState::kRunning);
    EXPECT_EQ(run.engine.player(0).anchorBeat.load(), 32.0);
    EXPECT_DOUBLE_EQ(run.transport.tempo(), 128.0);
    EXPECT_FALSE(run.engine.launchPending);

    const auto back = run.engine.popReturnedLaunch();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->applied);
}

TEST(EngineLaunch, ANewerLaunchReplacesOneNotYetApplied)
{
    EngineRun run;
    run.transport.setPlaying(true);
    run.runTo(kBar);
    auto first = newLaunch(4);
    first->tempo = 100.0;
    SceneLaunch* firstSeen = first.get();
    ASSERT_TRUE(run.engine.pushLaunch(first));
    run.runTo(2 * kBar);
    auto second = newLaunch(4);
    second->tempo = 130.0;
    ASSERT_TRUE(run.engine.pushLaunch(second));
    run.runTo(5 * kBar);

    EXPECT_EQ(run.engine.launchesApplied.load(), 1);
    EXPECT_DOUBLE_EQ(run.transport.tempo(), 130.0);
    const auto a = run.engine.popReturnedLaunch();
    const auto b = run.engine.popReturnedLaunch();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a.get(), firstSeen);
    EXPECT_FALSE(a->applied);
    EXPECT_TRUE(b->applied);
    EXPECT_EQ(run.engine.popReturnedLaunch(), nullptr);
}

TEST(EngineLaunch, LaunchCommandStartsOnTheNextBarEarlyByTheStretcherLatency)
{
    for (const int latency : { 0, 2048 })
    {
        SCOPED_TRACE(latency);
        EngineRun run(1000);
        PlayerState& p = run.engine.player(0);
        p.mode = corvel::kLoop;
        p.sampleBpm.jump(120.0f);
        if (latency == 0)
        {
            p.engine = corvel::kPitch;
        }
        else
        {
            p.engine = corvel::kSignalsmith;
            p.feederRequested = true;
            p.stretcherIn.push(std::make_unique<corvel::test::DelayStretcher>(latency));
        }
        p.sampleIn.push(sineSample(int(kBar)));
        run.transport.setPlaying(true);
        run.runTo(kBar + 10000);
        ASSERT_EQ(run.engine.voicesOf(0).stretcherLatency(), latency);

        launchNow(run, 0);
        int64_t startedIn = -1;
        run.runTo(3 * kBar, [&](int64_t start) {
            if (startedIn < 0 && p.runState.load() == PlayerState::kRunning)
                startedIn = start;
        });
        const int64_t early = 2 * kBar - latency;
        EXPECT_LE(startedIn, early);
        EXPECT_GT(startedIn + run.block, early);
        EXPECT_EQ(p.anchorBeat.load(), 8.0) << "the same anchor beat, whatever the latency";

        // Heard on the bar: the latency is spent inside the stretcher. The master chain's own
        // delay is the limiter's lookahead plus the clipper's oversampling (96 + 18 frames).
        EXPECT_NEAR(double(run.firstAbove(1.0e-4f)), double(2 * kBar + 114), 1.0);
    }
}

TEST(EngineLaunch, ARestingPlayerIsLeftAloneUntilItStartsThenStartsThroughTheStretcherOfferedMeanwhile)
{
    // Loaded and quiet, the player is idle: the block leaves its voice out, so a stretcher the
    // feeder offers meanwhile waits in its inbox. Its start takes it and starts early by its
    // latency, and the loop is heard on the bar.
    EngineRun run(1000);
    PlayerState& p = run.engine.player(0);
    p.mode = corvel::kLoop;
    p.sampleBpm.jump(120.0f);
    p.engine = corvel::kPitch;
    p.sampleIn.push(sineSample(int(kBar)));
    run.transport.setPlaying(true);
    run.runTo(kBar / 4);
    ASSERT_TRUE(p.sampleIn.empty());

    constexpr int kLatency = 2048;
    p.engine = corvel::kSignalsmith;
    p.feederRequested = true;
    p.stretcherIn.push(std::make_unique<corvel::test::DelayStretcher>(kLatency));
    run.runTo(kBar + 10000);
    EXPECT_EQ(p.stretchersTaken.load(), 0) << "an idle player's voice does not run";
    EXPECT_EQ(run.engine.voicesOf(0).stretcherLatency(), 0);

    launchNow(run, 0);
    int64_t startedIn = -1;
    run.runTo(3 * kBar, [&](int64_t start) {
        if (startedIn < 0 && p.runState.load() == PlayerState::kRunning)
            startedIn = start;
    });
    EXPECT_EQ(p.stretchersTaken.load(), 1);
    const int64_t early = 2 * kBar - kLatency;
    EXPECT_LE(startedIn, early);
    EXPECT_GT(startedIn + run.block, early);
    EXPECT_NEAR(double(run.firstAbove(1.0e-4f)), double(2 * kBar + 114), 1.0);
}

TEST(EngineLaunch, ANoteAfterAQuietStretcherChangeIsScheduledAheadByTheNewLatency)
{
    // A one-shot on a part rests between its notes; a stretcher that arrives then is the one
    // the next note plays through, so that note is queued early by its latency and heard on
    // its beat.
    EngineRun run(500);
    PlayerState& p = run.engine.player(0);
    p.mode = corvel::kOneShot;
    p.engine = corvel::kPitch;
    p.sampleIn.push(sineSample(2000));
    p.patternIn.push(corvel::makePattern({ { 2.0, 0.1, 0, 1.0f } }, 4.0)); // beat 3 of every bar
    run.transport.setPlaying(true);
    launchNow(run, 0);
    run.runTo(kBar + kBar / 4); // started on bar 2; its first note at 1.5 bars is still to come

    constexpr int kLatency = 1024;
    p.engine = corvel::kSignalsmith;
    p.feederRequested = true;
    p.stretcherIn.push(std::make_unique<corvel::test::DelayStretcher>(kLatency));
    const int64_t from = (int64_t) run.left.size();
    run.runTo(2 * kBar);
    EXPECT_EQ(p.stretchersTaken.load(), 1);
    EXPECT_EQ(run.engine.voicesOf(0).stretcherLatency(), kLatency);
    // Beat 2 of bar 2 (sample 144000) plus the master chain's own 114 frames.
    EXPECT_NEAR(double(run.firstAbove(1.0e-4f, from)), double(kBar + kBar / 2 + 114), 1.0);
}

TEST(EngineLaunch, TransportStopLeavesPlayersArmedAndStartRelaunchesThem)
{
    EngineRun run;
    run.transport.setPlaying(true);
    run.runTo(5000);
    launchNow(run, 3);
    run.runTo(kBar + 5000);
    PlayerState& p = run.engine.player(3);
    ASSERT_EQ(p.runState.load(), PlayerState::kRunning);
    EXPECT_EQ(p.anchorBeat.load(), 4.0);

    run.transport.setPlaying(false);
    run.step();
    EXPECT_EQ(p.runState.load(), PlayerState::kArmed);
    EXPECT_EQ(run.engine.startAt[3], Engine::kNoStart);

    run.transport.setPlaying(true);
    run.step();
    EXPECT_EQ(p.runState.load(), PlayerState::kRunning) << "the restart position 0 is a bar boundary";
    EXPECT_EQ(p.anchorBeat.load(), 0.0);
}

TEST(EngineLaunch, StartRequestStartsAtOnceAnchoredAtItsSample)
{
    EngineRun run;
    run.transport.setPlaying(true);
    run.runTo(50000);
    PlayerState& p = run.engine.player(7);
    p.startRequest = 36000;
    run.step();
    EXPECT_EQ(p.runState.load(), PlayerState::kRunning);
    EXPECT_DOUBLE_EQ(p.anchorBeat.load(), 1.5);

    p.command = PlayerState::kCommandStop;
    run.step();
    EXPECT_EQ(p.runState.load(), PlayerState::kStopped);
}

TEST(EngineLaunch, LaunchStopsEveryPlayerItDoesNotHear)
{
    EngineRun run;
    run.transport.setPlaying(true);
    for (int i : { 0, 1, 2 })
        launchNow(run, i);
    run.runTo(kBar + 1000);

    auto launch = newLaunch();
    launch->slots[0].run = launch->slots[0].audible = true;
    launch->slots[1].run = true; // takes part, silent
    ASSERT_TRUE(run.engine.pushLaunch(launch));
    run.runTo(2 * kBar + 1000);

    EXPECT_EQ(run.engine.player(0).runState.load(), PlayerState::kRunning);
    EXPECT_EQ(run.engine.player(1).runState.load(), PlayerState::kStopped);
    EXPECT_EQ(run.engine.player(2).runState.load(), PlayerState::kStopped) << "not in the launch, not heard";
}

TEST(EngineLaunch, PlayersOnlyKeepsTheMasterAndTheMix)
{
    struct Case
    {
        int playersOnly;
        float masterVolume, volume;
    };
    for (const auto c : { Case{ 0, 0.2f, 0.1f }, Case{ 1, 0.85f, 0.85f } })
    {
        SCOPED_TRACE(c.playersOnly);
        EngineRun run;
        auto launch = newLaunch();
        launch->playersOnly = c.playersOnly;
        launch->session.masterVolume = 0.2f;
        launch->session.players[0].volume = 0.1f;
        launch->session.players[0].pitchSemitones = 5.0f;
        launch->slots[0].run = launch->slots[0].audible = true;
        ASSERT_TRUE(run.engine.pushLaunch(launch));
        run.step(); // the transport is stopped: the launch applies in the next block

        EXPECT_EQ(run.engine.launchesApplied.load(), 1);
        EXPECT_EQ(run.engine.master.masterVolume.target(), c.masterVolume);
        EXPECT_EQ(run.engine.player(0).volume.target(), c.volume);
        EXPECT_EQ(run.engine.player(0).pitchSemitones.target(), 5.0f) << "the sound always follows";
        EXPECT_EQ(run.engine.player(0).runState.load(), PlayerState::kArmed);
    }
}

TEST(EngineLaunch, SoundChangeHandsTheSampleToTheVoice)
{
    EngineRun run;
    const auto sample = sineSample(4800);
    auto launch = newLaunch();
    launch->slots[4].run = launch->slots[4].audible = launch->slots[4].soundChanged = true;
    launch->slots[4].sample = sample;
    launch->session.players[4].mode = corvel::kOneShot;
    ASSERT_TRUE(run.engine.pushLaunch(launch));
    run.step();
    run.step();
    EXPECT_EQ(run.engine.voicesOf(4).mainVoice.currentSample(), sample);
    EXPECT_EQ(run.engine.player(4).mode.load(), corvel::kOneShot);
}

TEST(EngineLaunch, RefusedPatternSwapWaitsForTheNextBlock)
{
    EngineRun run;
    PlayerState& p = run.engine.player(0);
    corvel::PatternCursor& cursor = run.engine.voicesOf(0).cursor;
    const auto playing = corvel::makePattern({ { 0.0, 1.0, 1, 1.0f } }, 4.0);
    cursor.pattern = playing;
    cursor.previous = corvel::makePattern({}, 4.0); // still held: nothing can go back...
    while (p.patternOut.push(corvel::makePattern({}, 4.0)))
    {
    } // ...and the return ring is full

    const auto incoming = corvel::makePattern({ { 0.0, 1.0, 2, 1.0f } }, 4.0);
    auto launch = newLaunch();
    launch->slots[0].run = launch->slots[0].audible = launch->slots[0].notesChanged = true;
    launch->slots[0].pattern = incoming;
    ASSERT_TRUE(run.engine.pushLaunch(launch));
    run.step();
    EXPECT_EQ(run.engine.launchesApplied.load(), 1) << "the slot counts as applied";
    EXPECT_EQ(cursor.pattern, playing);
    EXPECT_EQ(run.engine.voicesOf(0).waitingPattern, incoming);

    run.step();
    EXPECT_EQ(cursor.pattern, incoming) << "the swap is retried, not forgotten";
    EXPECT_EQ(run.engine.voicesOf(0).waitingPattern, nullptr);
}

TEST(EngineLaunch, RefusedSampleOfferWaitsForTheNextBlock)
{
    EngineRun run;
    PlayerState& p = run.engine.player(0);
    p.mode = corvel::kOneShot;
    p.engine = corvel::kPitch;
    p.sampleIn.push(sineSample(96000));
    p.patternIn.push(corvel::makePattern({ { 0.0, 1.0, 0, 1.0f } }, 4.0));
    p.startRequest = 0;
    run.transport.setPlaying(true);
    run.runTo(4096);
    corvel::MainVoice& voice = run.engine.voicesOf(0).mainVoice;
    ASSERT_TRUE(voice.isPlaying());

    // A sample already waits for the voice to fall quiet, and the return ring is full.
    const auto older = sineSample(4800, 500.0), newer = sineSample(4800, 700.0);
    ASSERT_TRUE(voice.offerSample(p, older));
    while (p.sampleOut.push(sineSample(16)))
    {
    }
    auto launch = newLaunch();
    launch->slots[0].run = launch->slots[0].audible = launch->slots[0].soundChanged = true;
    launch->slots[0].sample = newer;
    launch->session.players[0].mode = corvel::kOneShot;
    launch->session.players[0].engine = corvel::kPitch;
    ASSERT_TRUE(run.engine.pushLaunch(launch));
    run.runTo(kBar + 4096);
    EXPECT_EQ(run.engine.launchesApplied.load(), 1);
    EXPECT_EQ(run.engine.voicesOf(0).waitingSample, newer);

    run.engine.releaseReturned();
    run.runTo(kBar + 16384);
    EXPECT_EQ(voice.currentSample(), newer) << "the scene's sound arrives, not the one it replaced";
    EXPECT_EQ(run.engine.voicesOf(0).waitingSample, nullptr);
}
