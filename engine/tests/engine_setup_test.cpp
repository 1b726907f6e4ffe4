#include "corvel/audio/Engine.h"
#include "corvel/audio/Transport.h"
#include "corvel/project/SessionJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using corvel::Engine;
using corvel::PatternPtr;
using corvel::SessionData;
using corvel::Transport;

namespace
{
juce::var nudged(const juce::var& v, int salt)
{
    if (v.isBool())
        return ! (bool) v;
    if (v.isInt() || v.isInt64())
        return (int) v + 1 + salt % 2;
    if (v.isDouble())
        return (double) v + 0.125 + 0.0625 * (salt % 3);
    return v;
}

void nudgeAll(juce::DynamicObject& object, const std::set<std::string>& skip, int salt)
{
    const juce::NamedValueSet properties = object.getProperties();
    for (const auto& property : properties)
        if (skip.count(property.name.toString().toStdString()) == 0)
            object.setProperty(property.name, nudged(property.value, salt));
}

/** A full session whose every saved master and player value differs from its default (and from
    player to player), built through the JSON form so no field can be forgotten. */
SessionData unusualSession()
{
    SessionData defaults;
    defaults.players.resize(corvel::kPlayerCount);
    juce::var json = corvel::project::sessionToJson(defaults);

    // The engine neither keeps nor gives back these; the caller fills them.
    nudgeAll(*json.getDynamicObject(), { "version", "root", "writtenRoot", "minor", "mode", "players" }, 0);
    json.getDynamicObject()->setProperty("bpm", 133.0);
    int salt = 0;
    for (auto& player : *json["players"].getArray())
        nudgeAll(*player.getDynamicObject(), { "samplePath", "notes", "fill", "family", "instrument", "sliceManual" },
                 salt++);

    SessionData s;
    juce::String error;
    EXPECT_TRUE(corvel::project::sessionFromJson(json, s, error)) << error;
    return s;
}

juce::String asJson(const SessionData& s) { return juce::JSON::toString(corvel::project::sessionToJson(s)); }

PatternPtr popPattern(corvel::HandoffQueue<PatternPtr, 4>& ring)
{
    PatternPtr p;
    ring.pop(p);
    return p;
}
} // namespace

TEST(EngineSetup, PrepareClampsTheBlockAndForgetsPendingStarts)
{
    struct Case
    {
        double rate;
        int maxBlock, blockSize;
    };
    for (const auto c : { Case{ 44100, 10000, 8192 }, Case{ 48000, 0, 1 }, Case{ 96000, 256, 256 } })
    {
        SCOPED_TRACE(c.maxBlock);
        Engine engine;
        engine.startAt[3] = 1234;
        engine.sidechainGain.assign(engine.sidechainGain.size(), 0.5f);
        engine.prepare(c.rate, c.maxBlock);
        EXPECT_EQ(engine.blockSize, c.blockSize);
        EXPECT_EQ(engine.sampleRate, c.rate);
        EXPECT_EQ(engine.playerOutL.size(), size_t(c.blockSize) * 24);
        EXPECT_TRUE(std::all_of(engine.startAt.begin(), engine.startAt.end(), [](int64_t s) { return s == -1; }));
        ASSERT_EQ(engine.sidechainGain.size(), size_t(c.blockSize));
        EXPECT_TRUE(
            std::all_of(engine.sidechainGain.begin(), engine.sidechainGain.end(), [](float g) { return g == 1.0f; }));
    }
}

TEST(EngineSetup, PlayersKnowTheirIndex)
{
    Engine engine;
    for (int i = 0; i < Engine::kPlayers; ++i)
        EXPECT_EQ(engine.player(i).index, i);
}

TEST(EngineSetup, LaunchRingHoldsThreeAndDeletesWhatItRefuses)
{
    Engine engine;
    Engine::LaunchPtr none;
    EXPECT_FALSE(engine.pushLaunch(none));
    EXPECT_FALSE(engine.launchPending);

    for (int i = 0; i < 3; ++i)
    {
        auto launch = std::make_unique<corvel::SceneLaunch>();
        EXPECT_TRUE(engine.pushLaunch(launch));
        EXPECT_EQ(launch, nullptr);
    }
    EXPECT_TRUE(engine.launchPending);
    auto fourth = std::make_unique<corvel::SceneLaunch>();
    EXPECT_FALSE(engine.pushLaunch(fourth));
    EXPECT_EQ(fourth, nullptr) << "a refused launch is deleted";
    EXPECT_EQ(engine.popReturnedLaunch(), nullptr);
}

TEST(EngineSetup, SnapshotGivesBackWhatWasRestored)
{
    const SessionData saved = unusualSession();
    ASSERT_EQ(saved.players.size(), 24u);
    ASSERT_NE(asJson(saved), asJson([] {
                  SessionData d;
                  d.players.resize(24);
                  return d;
              }()));

    Engine engine;
    Transport transport;
    Engine::restore(saved, engine, transport);
    SessionData back;
    Engine::snapshot(back, engine, transport); // no block yet (no device): the asked-for tempo counts
    EXPECT_EQ(asJson(back), asJson(saved));
    transport.applyPendingTempo();
    Engine::snapshot(back, engine, transport);
    EXPECT_EQ(asJson(back), asJson(saved));
}

TEST(EngineSetup, AFreshPlayerSavesAsAFreshRecordButForItsEngineAndPitchMode)
{
    // A new live player starts on Rubber Band without pitch mode, while a record without those
    // keys (an older project) opens on Signalsmith in pitch mode.
    corvel::PlayerSettings fresh;
    fresh.engine = corvel::kRubberBand;
    fresh.pitchMode = false;

    Engine engine;
    Transport transport;
    SessionData back;
    Engine::snapshot(back, engine, transport);
    SessionData expected = back; // the master is not this test's
    expected.players.assign(24, fresh);
    EXPECT_EQ(asJson(back), asJson(expected));
}

TEST(EngineSetup, RestoreAppliesAtMost24PlayersAndLeavesTheRest)
{
    for (const int count : { 30, 10 })
    {
        SCOPED_TRACE(count);
        Engine engine;
        Transport transport;
        for (int i = 0; i < Engine::kPlayers; ++i)
            engine.player(i).volume.jump(0.25f);

        SessionData s;
        s.players.resize((size_t) count);
        for (int i = 0; i < count; ++i)
            s.players[(size_t) i].volume = 0.5f + 0.01f * float(i);
        Engine::restore(s, engine, transport);

        for (int i = 0; i < Engine::kPlayers; ++i)
        {
            const float expected = i < count ? 0.5f + 0.01f * float(i) : 0.25f;
            EXPECT_FLOAT_EQ(engine.player(i).volume.current.load(), expected) << "player " << i;
        }
        SessionData back;
        Engine::snapshot(back, engine, transport);
        EXPECT_EQ(back.players.size(), 24u);
    }
}

TEST(EngineSetup, RestoredNotesBecomePatternsOfTheRightLength)
{
    struct Case
    {
        double lastEnd;
        int seqLengthBarsX100;
        double beats;
    };
    for (const auto c : { Case{ 17.0, 0, 32.0 }, Case{ 200.0, 0, 128.0 }, Case{ 4.0, 0, 4.0 }, Case{ 3.0, 150, 6.0 } })
    {
        SCOPED_TRACE(c.lastEnd);
        Engine engine;
        Transport transport;
        SessionData s;
        s.players.resize(1);
        s.players[0].notes = { { 0.0, 1.0, 0, 1.0f }, { c.lastEnd - 1.0, 1.0, 2, 0.5f } };
        s.players[0].seqLengthBarsX100 = c.seqLengthBarsX100;
        s.players[0].fill = { { 1.0, 0.5, 7, 1.0f } };
        Engine::restore(s, engine, transport);

        const PatternPtr pattern = popPattern(engine.player(0).patternIn);
        ASSERT_NE(pattern, nullptr);
        EXPECT_EQ(pattern->lengthBeats, c.beats);
        EXPECT_EQ(pattern->notes.size(), 2u);
        const PatternPtr fill = popPattern(engine.player(0).fillIn);
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->lengthBeats, 4.0);
    }
}

TEST(EngineSetup, EmptySavedPartsAreKeptUnlessRestoreClearsThem)
{
    struct Case
    {
        Engine::EmptyParts parts;
        bool handsOver;
    };
    for (const auto c : { Case{ Engine::EmptyParts::kKeep, false }, Case{ Engine::EmptyParts::kClear, true } })
    {
        Engine engine;
        Transport transport;
        SessionData s;
        s.players.resize(24);
        Engine::restore(s, engine, transport, c.parts);
        const PatternPtr pattern = popPattern(engine.player(5).patternIn);
        const PatternPtr fill = popPattern(engine.player(5).fillIn);
        EXPECT_EQ(pattern != nullptr, c.handsOver);
        EXPECT_EQ(fill != nullptr, c.handsOver);
        if (pattern != nullptr)
        {
            EXPECT_TRUE(pattern->notes.empty());
        }
    }
}
