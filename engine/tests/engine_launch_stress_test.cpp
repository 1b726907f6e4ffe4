// Run under ThreadSanitizer by tools/test.sh: the audio thread renders while a message thread
// fires scene launches, hands over patterns and samples, restores and snapshots sessions and
// sends commands, and a third thread plays live notes. Every launch must come back once.

#include "ToneProbe.h"

#include "corvel/audio/Engine.h"
#include "corvel/audio/Transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace corvel;

namespace
{
constexpr int kBlock = 256;
#if defined(__SANITIZE_THREAD__)
constexpr int kBlocks = 1500; // the sanitizer slows the audio thread some fiftyfold
#else
constexpr int kBlocks = 4000;
#endif

SamplePtr tone(int frames)
{
    auto wave = corvel::test::sine(220.0, 48000.0, frames, 0.5f);
    return std::make_shared<const SampleData>("tone", "/tone.wav", wave, wave, 48000.0f);
}

/** The players' return rings only: the launches coming back are counted apart. */
void releasePlayerReturns(Engine& engine)
{
    for (int i = 0; i < Engine::kPlayers; ++i)
    {
        PlayerState& p = engine.player(i);
        PatternPtr pattern;
        while (p.patternOut.pop(pattern))
            pattern.reset();
        SamplePtr sample;
        while (p.sampleOut.pop(sample))
            sample.reset();
    }
}

PatternPtr beat(int salt) { return makePattern({ { 0.0, 0.5, salt % 7, 1.0f }, { 2.0, 0.5, 3, 0.7f } }, 4.0); }
} // namespace

TEST(EngineThreads, LaunchesAndHandOversWhileRendering)
{
    Transport transport;
    transport.prepare(48000.0);
    transport.setTempo(240.0); // short bars, many launches
    Engine engine;
    engine.prepare(48000.0, kBlock);
    for (int i = 0; i < 4; ++i)
    {
        PlayerState& p = engine.player(i);
        p.mode = kOneShot;
        p.engine = kPitch;
        p.poly = i == 2;
        p.sampleIn.push(tone(4000));
        p.command = PlayerState::kCommandLaunch;
    }
    transport.setPlaying(true);

    std::atomic<bool> done{ false };
    std::thread audio([&] {
        std::vector<float> l(kBlock), r(kBlock);
        for (int b = 0; b < kBlocks; ++b)
        {
            transport.applyPendingTempo();
            engine.render(transport, l.data(), r.data(), kBlock, nullptr, nullptr, nullptr, nullptr, nullptr);
            const double tempo = engine.pendingTempo.exchange(0.0);
            if (tempo > 0.0)
                transport.setTempo(tempo);
            transport.advance(kBlock);
        }
        done = true;
    });

    std::thread keys([&] {
        for (int k = 0; ! done; ++k)
        {
            PlayerEvent on;
            on.type = PlayerEvent::kNoteOn;
            on.b = float(k % 12);
            on.live = 1;
            engine.player(2).setHeldNote(k % 12, true);
            engine.player(2).events.push(on);
            // A busy player's pace; a producer flooding the queue faster than a block takes
            // its events would hold the audio thread in the voice's event loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            engine.player(2).setHeldNote(k % 12, false);
        }
    });

    // Each launch carries its number in the session's tempo field, which the engine never reads.
    std::multiset<int> sent, back;
    int round = 0;
    while (! done)
    {
        ++round;
        if (round % 3 == 0)
        {
            auto launch = std::make_unique<SceneLaunch>();
            launch->session.players.resize(kPlayerCount);
            launch->tempo = round % 2 == 0 ? 230.0 : 250.0;
            launch->session.bpm = round;
            for (int i = 0; i < 4; ++i)
            {
                LaunchSlot& slot = launch->slots[(size_t) i];
                slot.run = true;
                slot.audible = (round + i) % 3 != 0;
                slot.notesChanged = true;
                slot.pattern = beat(round + i);
                slot.soundChanged = i == 1 && round % 2 == 0;
                if (slot.soundChanged)
                    slot.sample = tone(2000 + round % 1000);
            }
            if (engine.pushLaunch(launch))
                sent.insert(round);
        }
        if (round % 5 == 0)
            engine.player(round % 4).patternIn.push(beat(round));
        if (round % 7 == 0)
            engine.player(3).command = round % 14 == 0 ? PlayerState::kCommandStop : PlayerState::kCommandLaunch;
        if (round % 11 == 0)
            engine.player(0).startRequest = transport.position.load();
        if (round % 13 == 0)
        {
            SessionData s;
            Engine::snapshot(s, engine, transport);
            s.players[5].notes = { { 0.0, 1.0, 0, 1.0f } };
            Engine::restore(s, engine, transport);
        }
        engine.player(round % 4).volume.set(0.5f + 0.01f * float(round % 40));
        while (auto returned = engine.popReturnedLaunch())
            back.insert(int(returned->session.bpm));
        releasePlayerReturns(engine);
        std::this_thread::yield();
    }
    audio.join();
    keys.join();

    // The last launch may still wait for room in the return ring: a few more blocks bring it home.
    std::vector<float> l(kBlock), r(kBlock);
    transport.setPlaying(false);
    for (int b = 0; b < 8; ++b)
    {
        engine.render(transport, l.data(), r.data(), kBlock, nullptr, nullptr, nullptr, nullptr, nullptr);
        while (auto returned = engine.popReturnedLaunch())
            back.insert(int(returned->session.bpm));
    }
    std::vector<int> missing, extra;
    std::set_difference(sent.begin(), sent.end(), back.begin(), back.end(), std::back_inserter(missing));
    std::set_difference(back.begin(), back.end(), sent.begin(), sent.end(), std::back_inserter(extra));
    EXPECT_TRUE(missing.empty()) << missing.size() << " launches never came back, first " << missing.front();
    EXPECT_TRUE(extra.empty()) << extra.size() << " launches came back twice";
    EXPECT_EQ(back.size(), sent.size());
    EXPECT_GT(engine.launchesApplied.load(), 0);
    EXPECT_LE(engine.launchesApplied.load(), (int) sent.size());
}
