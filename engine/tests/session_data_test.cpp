#include "PlayerFieldEdits.h"

#include "corvel/session/SessionData.h"

#include <functional>
#include <gtest/gtest.h>

using corvel::PlayerSettings;
using corvel::SessionData;

TEST(SessionData, DefaultsMatchAFreshSession)
{
    const SessionData s;
    EXPECT_EQ(s.version, 1);
    EXPECT_EQ(s.bpm, 124.0);
    EXPECT_EQ(s.root, 0);
    EXPECT_FALSE(s.minor);
    EXPECT_EQ(s.writtenRoot, -1);
    EXPECT_EQ(s.mode, 0);
    EXPECT_TRUE(s.players.empty());

    // clang-format off
    const std::pair<float, float> floats[] = {
        { s.masterVolume, 0.85f }, { s.filterPos, 0.0f }, { s.filterRes, 0.5f }, { s.delayTimeNorm, 0.5f },
        { s.delayFeedback, 0.35f }, { s.delayReturn, 1.0f }, { s.reverbSize, 0.5f }, { s.reverbDecay, 0.4f },
        { s.reverbDamp, 0.3f }, { s.reverbReturn, 1.0f }, { s.scThresholdDb, -20.0f }, { s.scRatio, 6.0f },
        { s.scAttackMs, 3.0f }, { s.scReleaseMs, 180.0f }, { s.clipDriveDb, 0.0f }, { s.clipCeilingDb, 0.0f },
        { s.clipSoft, 0.35f }, { s.compThresholdDb, -12.0f }, { s.compRatio, 3.0f }, { s.compAttackMs, 10.0f },
        { s.compReleaseMs, 200.0f }, { s.compMakeupDb, 0.0f }, { s.compMix, 1.0f }, { s.limitCeilingDb, -0.3f },
        { s.limitReleaseMs, 120.0f },
    };
    // clang-format on
    for (size_t i = 0; i < std::size(floats); ++i)
        EXPECT_EQ(floats[i].first, floats[i].second) << "master float " << i;
    EXPECT_TRUE(s.delaySync);
    EXPECT_EQ(s.delayFeel, 0);
    EXPECT_FALSE(s.delayPingPong);
    EXPECT_TRUE(s.sidechainOn);
    EXPECT_FALSE(s.clipOn);
    EXPECT_FALSE(s.compOn);
    EXPECT_TRUE(s.limitOn);
}

TEST(PlayerSettings, DefaultsMatchAnEmptyStrip)
{
    const PlayerSettings p;
    EXPECT_TRUE(p.samplePath.empty());
    EXPECT_EQ(p.mode, 0);
    EXPECT_EQ(p.markerE, 1.0f);
    EXPECT_TRUE(p.linkSL);
    EXPECT_EQ(p.sliceType, 2);
    EXPECT_EQ(p.sliceGridDiv32, 8);
    EXPECT_EQ(p.transientAmount, 0.5f);
    EXPECT_EQ(p.volume, 0.85f);
    EXPECT_EQ(p.sampleBpm, 124.0f);
    EXPECT_EQ(p.gateReleaseMs, 60.0f);
    EXPECT_EQ(p.eqHpFreq, 20.0f);
    EXPECT_EQ(p.eqLpFreq, 20000.0f);
    EXPECT_EQ(p.eqMidFreq, 1000.0f);
    EXPECT_EQ(p.engine, 0);
    EXPECT_TRUE(p.pitchMode);
    EXPECT_EQ(p.sigBlock, 4096);
    EXPECT_EQ(p.sigInterval, 1024);
    EXPECT_EQ(p.rbEngine, 1);
    EXPECT_EQ(p.rbWindow, 1);
    EXPECT_EQ(p.rbPitchQuality, 1);
    EXPECT_TRUE(p.rbStereoTog);
    EXPECT_EQ(p.family, 0);
    EXPECT_EQ(p.instrument, -1);
    EXPECT_TRUE(p.notes.empty() && p.fill.empty() && p.sliceManual.empty());
}

TEST(PlayerSettings, SameSoundIgnoresMixToneAndPartsOnly)
{
    using Edit = std::function<void(PlayerSettings&)>;
    // clang-format off
    const std::pair<const char*, Edit> mixOnly[] = {
        { "volume", [](auto& p) { p.volume = 0.2f; } },
        { "eqMidGainDb", [](auto& p) { p.eqMidGainDb = 3.0f; } },
        { "notes", [](auto& p) { p.notes.push_back({ 0.0, 1.0, 60, 1.0f }); } },
        { "fill", [](auto& p) { p.fill.push_back({ 0.0, 1.0, 60, 1.0f }); } },
        { "pitch", [](auto& p) { p.pitchSemitones = 2.0f; } },
        { "detune", [](auto& p) { p.detuneCents = 5.0f; } },
        { "gate", [](auto& p) { p.gateOn = true; p.gateReleaseMs = 10.0f; } },
        { "sends", [](auto& p) { p.delaySend = 0.5f; p.reverbSend = 0.5f; } },
        { "sidechain", [](auto& p) { p.sidechainAmount = 1.0f; p.isSidechainSource = true; } },
        { "eq", [](auto& p) { p.eqHpFreq = 200.0f; p.eqLpRes = 0.5f; p.eqLowGainDb = 1.0f; } },
        { "drive", [](auto& p) { p.drive = 0.5f; } },
        { "family", [](auto& p) { p.family = 3; p.instrument = 5; } },
    };
    // clang-format on
    // clang-format off
    const std::pair<const char*, Edit> sound[] = {
        { "samplePath", [](auto& p) { p.samplePath = "a.wav"; } },
        { "mode", [](auto& p) { p.mode = 2; } },
        { "markerS", [](auto& p) { p.markerS = 0.1f; } },
        { "linkSL", [](auto& p) { p.linkSL = false; } },
        { "loopLength", [](auto& p) { p.loopLengthBarsX100 = 100; } },
        { "sliceType", [](auto& p) { p.sliceType = 0; } },
        { "sliceGridDiv32", [](auto& p) { p.sliceGridDiv32 = 4; } },
        { "transientAmount", [](auto& p) { p.transientAmount = 0.6f; } },
        { "one slice point", [](auto& p) { p.sliceManual = { 0.0f, 0.5f }; } },
        { "seqLength", [](auto& p) { p.seqLengthBarsX100 = 200; } },
        { "loopStart", [](auto& p) { p.loopStartBarsX100 = 100; } },
        { "loopFollowsRoll", [](auto& p) { p.loopFollowsRoll = true; } },
        { "sampleBpm", [](auto& p) { p.sampleBpm = 120.0f; } },
        { "bpmManual", [](auto& p) { p.bpmManual = true; } },
        { "fadeOutMs by 0.001", [](auto& p) { p.fadeOutMs = 0.001f; } },
        { "fadeInMs", [](auto& p) { p.fadeInMs = 5.0f; } },
        { "engine", [](auto& p) { p.engine = 1; } },
        { "pitchMode", [](auto& p) { p.pitchMode = false; } },
        { "poly", [](auto& p) { p.poly = true; } },
        { "sigBlock", [](auto& p) { p.sigBlock = 2048; } },
        { "sigFormantBase", [](auto& p) { p.sigFormantBase = 1.0f; } },
        { "bungeeHop", [](auto& p) { p.bungeeHop = 1; } },
        { "rbPhase", [](auto& p) { p.rbPhase = 1; } },
        { "rbFormantScale", [](auto& p) { p.rbFormantScale = 1.0f; } },
    };
    // clang-format on

    PlayerSettings base;
    base.sliceManual = { 0.0f, 0.25f };
    for (const auto& [what, edit] : mixOnly)
    {
        auto other = base;
        edit(other);
        EXPECT_TRUE(PlayerSettings::sameSound(base, other)) << what;
    }
    for (const auto& [what, edit] : sound)
    {
        auto other = base;
        edit(other);
        EXPECT_FALSE(PlayerSettings::sameSound(base, other)) << what;
        EXPECT_FALSE(PlayerSettings::sameSound(other, base)) << what;
    }
}

TEST(PlayerSettings, EveryFieldButTheMixToneAndPartsIsPartOfTheSound)
{
    // Pitch, gate, the mix, the strip's instrument and the parts change without a reload.
    const auto notSound = juce::StringArray::fromTokens(
        "pitchSemitones detuneCents gateOn gateReleaseMs volume delaySend reverbSend sidechainAmount isSidechainSource "
        "eqHpFreq eqHpRes eqLpFreq eqLpRes eqMidFreq eqMidGainDb eqLowGainDb eqHighGainDb drive family instrument "
        "notes fill",
        false);
    const PlayerSettings base;
    for (const auto& field : corvel::playerfields::kFields)
    {
        const PlayerSettings changed = corvel::test::withFieldChanged(base, field);
        const bool same = notSound.contains(field.key);
        EXPECT_EQ(PlayerSettings::sameSound(base, changed), same) << field.key;
        EXPECT_EQ(PlayerSettings::sameSound(changed, base), same) << field.key;
    }
}

TEST(PlayerSettings, PatternLengthFollowsTheStoredBarsOrTheNotes)
{
    PlayerSettings p;
    p.notes = { { 5.0, 1.0, 0, 1.0f } };
    EXPECT_EQ(p.patternLengthBeats(), 8.0);
    p.seqLengthBarsX100 = 150;
    EXPECT_EQ(p.patternLengthBeats(), 6.0);
}

TEST(SessionData, PairedPlayerCountNeverPassesTwentyFour)
{
    SessionData a, b;
    a.players.resize(30);
    b.players.resize(26);
    EXPECT_EQ(corvel::pairedPlayerCount(a, b), 24);
    b.players.resize(10);
    EXPECT_EQ(corvel::pairedPlayerCount(a, b), 10);
    EXPECT_EQ(corvel::pairedPlayerCount(SessionData{}, a), 0);
}
