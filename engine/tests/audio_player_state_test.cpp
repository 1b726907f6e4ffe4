#include "corvel/audio/PlayerState.h"
#include "corvel/audio/Stretcher.h"
#include "corvel/session/PlayerSettings.h"

#include <gtest/gtest.h>

#include <cmath>

using corvel::PlayerSettings;
using corvel::PlayerState;

TEST(PlayerState, PlayRange)
{
    struct Case
    {
        const char* name;
        int mode;
        float markerL, markerS, markerE;
        int loopBarsX100;
        float sampleBpm;
        int frames;
        float rate;
        int start, end;
    };
    for (const auto& c : {
             Case{ "empty sample", 1, 0, 0, 1, 0, 124, 0, 48000, 0, 1 },
             Case{ "one-shot between markers", 1, 0.9f, 0.25f, 0.75f, 0, 124, 1000, 48000, 250, 750 },
             Case{ "one-shot markers together", 1, 0, 0.25f, 0.25f, 0, 124, 1000, 48000, 250, 251 },
             Case{ "slice end before start", 2, 0, 0.5f, 0.1f, 0, 124, 1000, 48000, 500, 501 },
             Case{ "start marker on the end", 1, 0, 1.0f, 1.0f, 0, 124, 1000, 48000, 1000, 1001 },
             Case{ "markers outside 0..1", 1, 0, -0.5f, 1.5f, 0, 124, 1000, 48000, 0, 1000 },
             Case{ "truncates toward zero", 1, 0, 0.2999f, 0.9999f, 0, 124, 1000, 48000, 299, 999 },
             Case{ "loop of one bar", 0, 0, 0.5f, 1, 100, 120, 200000, 48000, 0, 96000 },
             Case{ "loop of four bars cut at the end", 0, 0, 0, 1, 400, 120, 200000, 48000, 0, 200000 },
             Case{ "loop from its own start", 0, 0.1f, 0.5f, 1, 50, 120, 200000, 48000, 20000, 68000 },
             Case{ "loop tempo below 1 counts as 1", 0, 0, 0, 1, 1, 0.5f, 1000000, 100, 0, 240 },
             Case{ "loop length rounds half to even", 0, 0, 0, 1, 50, 60, 100000, 1.25f, 0, 2 },
             Case{ "loop up to the end marker", 0, 0.25f, 0, 0.5f, 0, 124, 1000, 48000, 250, 500 },
             Case{ "free loop to the end", 0, 0.25f, 0, 0.5f, -1, 124, 1000, 48000, 250, 1000 },
         })
    {
        SCOPED_TRACE(c.name);
        PlayerState p;
        p.mode = c.mode;
        p.markerL.jump(c.markerL);
        p.markerS.jump(c.markerS);
        p.markerE.jump(c.markerE);
        p.loopLengthBarsX100 = c.loopBarsX100;
        p.sampleBpm.jump(c.sampleBpm);
        const auto [start, end] = p.playRange(c.frames, c.rate);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
}

TEST(PlayerState, RollLengthAndLoopStartInBeats)
{
    struct Case
    {
        int seqBarsX100, loopStartBarsX100;
        double patternBeats; // 0 = no pattern
        double length, loopStart;
    };
    for (const auto c : { Case{ 150, 25, 16, 6, 1 }, Case{ 0, 25, 2, 4, 0 }, Case{ 0, 0, 32, 32, 0 },
                          Case{ -100, 100, 8, 8, 0 }, Case{ 0, 0, 0, 4, 0 }, Case{ 200, -50, 16, 8, 0 } })
    {
        SCOPED_TRACE(::testing::Message() << c.seqBarsX100 << " / " << c.loopStartBarsX100 << " / " << c.patternBeats);
        PlayerState p;
        p.seqLengthBarsX100 = c.seqBarsX100;
        p.loopStartBarsX100 = c.loopStartBarsX100;
        const auto pattern = corvel::makePattern({}, c.patternBeats);
        EXPECT_EQ(p.seqLengthBeats(c.patternBeats > 0 ? pattern.get() : nullptr), c.length);
        EXPECT_EQ(p.loopStartBeats(), c.loopStart);
    }
}

TEST(PlayerState, StretchParamsFollowTheTempoSourceAndPitch)
{
    struct Case
    {
        const char* name;
        int mode;
        bool pitchMode, poly, bpmManual;
        float sampleBpm, semis, cents, extra;
        double master, sampleRate, deviceRate;
        int engine;
        double stretch, semitones;
    };
    for (const auto& c : {
             Case{ "loop at its own tempo", 0, false, false, false, 120, 0, 0, 0, 124, 48000, 48000, 3, 120.0 / 124,
                   0 },
             Case{ "loop converts the sample rate", 0, false, false, true, 124, 0, 0, 0, 124, 44100, 48000, 3,
                   48000 / 44100.0, 0 },
             Case{ "one-shot follows the master", 1, false, false, false, 90, 0, 0, 0, 124, 48000, 48000, 3, 1, 0 },
             Case{ "one-shot with a set tempo", 1, false, false, true, 62, 0, 0, 0, 124, 48000, 48000, 3, 0.5, 0 },
             Case{ "pitched slices follow and resample", 2, true, false, true, 90, 0, 0, 0, 124, 48000, 48000, 1, 1,
                   0 },
             Case{ "poly loop keeps its tempo but resamples", 0, false, true, false, 62, 0, 0, 0, 124, 48000, 48000, 1,
                   0.5, 0 },
             Case{ "tempi below 20 count as 20", 0, false, false, false, 5, 0, 0, 0, 10, 48000, 48000, 3, 1, 0 },
             Case{ "clamped to 20", 0, false, false, false, 300, 0, 0, 0, 40, 8000, 96000, 3, 20, 0 },
             Case{ "clamped to 0.05", 0, false, false, false, 20, 0, 0, 0, 300, 96000, 8000, 3, 0.05, 0 },
             Case{ "no sample rate: device rate", 0, false, false, false, 124, 0, 0, 0, 124, 0, 48000, 3, 1, 0 },
             Case{ "semitones, cents and the note add up", 1, false, false, false, 124, -5, 50, 7, 124, 48000, 48000, 3,
                   1, 2.5 },
         })
    {
        SCOPED_TRACE(c.name);
        PlayerState p;
        p.mode = c.mode;
        p.pitchMode = c.pitchMode;
        p.poly = c.poly;
        p.bpmManual = c.bpmManual;
        p.sampleBpm = c.sampleBpm; // a plain store: the target is what counts, not the glide
        p.pitchSemitones = c.semis;
        p.detuneCents = c.cents;
        const corvel::StretchParams s = p.stretchParams(c.master, c.sampleRate, c.deviceRate, c.extra);
        EXPECT_EQ(s.engine, c.engine);
        EXPECT_NEAR(s.stretch, c.stretch, 1e-12);
        EXPECT_NEAR(s.pitch, std::pow(2.0, c.semitones / 12.0), 1e-12);
        EXPECT_EQ(s.pitchMoves, c.semitones != 0.0);
    }

    // Pitch 1 with a steady stretcher only while nothing transposes, the notes included.
    struct Moving
    {
        float semis, cents, extra;
        bool notesTranspose, moves;
    };
    for (const auto& c :
         { Moving{ 0, 0, 0, false, false }, Moving{ 0, 1, 0, false, true }, Moving{ -1, 0, 0, false, true },
           Moving{ 0, 0, 2, false, true }, Moving{ 0, 0, 0, true, true }, Moving{ 1, -100, 0, false, false } })
    {
        PlayerState p;
        p.pitchSemitones = c.semis;
        p.detuneCents = c.cents;
        p.notesTranspose = c.notesTranspose;
        EXPECT_EQ(p.stretchParams(124, 48000, 48000, c.extra).pitchMoves, c.moves)
            << c.semis << " " << c.cents << " " << c.extra << " " << c.notesTranspose;
    }

    PlayerState p;
    p.engine = corvel::kSignalsmith;
    p.sigBlock = 2048;
    p.sigTonality = 0.3f;
    p.sigFormantComp = true;
    p.bungeeHop = -1;
    p.rbTransients = 2;
    p.rbStereoTog = false;
    p.rbFormantScale = 1.5f;
    const auto s = p.stretchParams(124, 48000, 48000, 0);
    EXPECT_EQ(s.engine, corvel::kSignalsmith);
    EXPECT_EQ(s.sigBlock, 2048);
    EXPECT_EQ(s.sigTonality, 0.3f);
    EXPECT_TRUE(s.sigFormantComp);
    EXPECT_EQ(s.bungeeHop, -1);
    EXPECT_EQ(s.rbTransients, 2);
    EXPECT_FALSE(s.rbStereoTog);
    EXPECT_EQ(s.rbFormantScale, 1.5f);
}

TEST(PlayerState, ApplySettingsCopiesSoundAlwaysAndMixOnRequest)
{
    PlayerSettings s;
    s.mode = 2;
    s.markerL = 0.1f;
    s.markerS = 0.2f;
    s.markerE = 0.9f;
    s.linkSL = false;
    s.sliceType = 1;
    s.sliceGridDiv32 = 4;
    s.transientAmount = 0.7f;
    s.loopLengthBarsX100 = 200;
    s.seqLengthBarsX100 = 150;
    s.loopStartBarsX100 = 50;
    s.loopFollowsRoll = true;
    s.sampleBpm = 98;
    s.bpmManual = true;
    s.pitchSemitones = -3;
    s.detuneCents = 12;
    s.fadeInMs = 5;
    s.fadeOutMs = 9;
    s.gateOn = true;
    s.gateReleaseMs = 120;
    s.engine = 0;
    s.pitchMode = true;
    s.poly = true;
    s.sigBlock = 2048;
    s.sigInterval = 512;
    s.sigTonality = 0.4f;
    s.sigFormant = 2;
    s.sigFormantComp = true;
    s.sigFormantBase = 100;
    s.bungeeHop = 1;
    s.rbEngine = 0;
    s.rbWindow = 2;
    s.rbTransients = 1;
    s.rbDetector = 2;
    s.rbPhase = 1;
    s.rbPitchQuality = 2;
    s.rbSmoothing = true;
    s.rbStereoTog = false;
    s.rbFormantOn = true;
    s.rbFormantScale = 0.8f;
    s.volume = 0.5f;
    s.delaySend = 0.2f;
    s.reverbSend = 0.3f;
    s.sidechainAmount = 0.6f;
    s.isSidechainSource = true;
    s.eqHpFreq = 80;
    s.eqHpRes = 0.1f;
    s.eqLpFreq = 9000;
    s.eqLpRes = 0.2f;
    s.eqMidFreq = 700;
    s.eqMidGainDb = 3;
    s.eqLowGainDb = -2;
    s.eqHighGainDb = 4;
    s.drive = 0.25f;

    for (const bool mix : { false, true })
    {
        SCOPED_TRACE(mix ? "with mix" : "without mix");
        PlayerState p;
        PlayerSettings::applyTo(s, p, false, mix);
        EXPECT_EQ(p.mode.load(), 2);
        EXPECT_EQ(p.markerL.target(), 0.1f);
        EXPECT_EQ(p.markerS.target(), 0.2f);
        EXPECT_EQ(p.markerE.target(), 0.9f);
        EXPECT_FALSE(p.linkSL);
        EXPECT_EQ(p.sliceType.load(), 1);
        EXPECT_EQ(p.sliceGridDiv32.load(), 4);
        EXPECT_EQ(p.transientAmount.load(), 0.7f);
        EXPECT_EQ(p.loopLengthBarsX100.load(), 200);
        EXPECT_EQ(p.seqLengthBarsX100.load(), 150);
        EXPECT_EQ(p.loopStartBarsX100.load(), 50);
        EXPECT_TRUE(p.loopFollowsRoll);
        EXPECT_EQ(p.sampleBpm.target(), 98.0f);
        EXPECT_TRUE(p.bpmManual);
        EXPECT_EQ(p.pitchSemitones.target(), -3.0f);
        EXPECT_EQ(p.detuneCents.target(), 12.0f);
        EXPECT_EQ(p.fadeInMs.target(), 5.0f);
        EXPECT_EQ(p.fadeOutMs.target(), 9.0f);
        EXPECT_TRUE(p.gateOn);
        EXPECT_EQ(p.gateReleaseMs.target(), 120.0f);
        EXPECT_EQ(p.engine.load(), 0);
        EXPECT_TRUE(p.pitchMode);
        EXPECT_TRUE(p.poly);
        EXPECT_EQ(p.sigBlock.load(), 2048);
        EXPECT_EQ(p.sigInterval.load(), 512);
        EXPECT_EQ(p.sigTonality.load(), 0.4f);
        EXPECT_EQ(p.sigFormant.load(), 2.0f);
        EXPECT_TRUE(p.sigFormantComp);
        EXPECT_EQ(p.sigFormantBase.load(), 100.0f);
        EXPECT_EQ(p.bungeeHop.load(), 1);
        EXPECT_EQ(p.rbEngine.load(), 0);
        EXPECT_EQ(p.rbWindow.load(), 2);
        EXPECT_EQ(p.rbTransients.load(), 1);
        EXPECT_EQ(p.rbDetector.load(), 2);
        EXPECT_EQ(p.rbPhase.load(), 1);
        EXPECT_EQ(p.rbPitchQuality.load(), 2);
        EXPECT_TRUE(p.rbSmoothing);
        EXPECT_FALSE(p.rbStereoTog);
        EXPECT_TRUE(p.rbFormantOn);
        EXPECT_EQ(p.rbFormantScale.load(), 0.8f);

        const PlayerState untouched;
        const auto mixed = [&](const corvel::Param<float>& live, const corvel::Param<float>& fresh, float saved) {
            EXPECT_EQ(live.target(), mix ? saved : fresh.target());
        };
        mixed(p.volume, untouched.volume, 0.5f);
        mixed(p.delaySend, untouched.delaySend, 0.2f);
        mixed(p.reverbSend, untouched.reverbSend, 0.3f);
        mixed(p.sidechainAmount, untouched.sidechainAmount, 0.6f);
        EXPECT_EQ(p.isSidechainSource.load(), mix);
        mixed(p.eqHpFreq, untouched.eqHpFreq, 80);
        mixed(p.eqHpRes, untouched.eqHpRes, 0.1f);
        mixed(p.eqLpFreq, untouched.eqLpFreq, 9000);
        mixed(p.eqLpRes, untouched.eqLpRes, 0.2f);
        mixed(p.eqMidFreq, untouched.eqMidFreq, 700);
        mixed(p.eqMidGainDb, untouched.eqMidGainDb, 3);
        mixed(p.eqLowGainDb, untouched.eqLowGainDb, -2);
        mixed(p.eqHighGainDb, untouched.eqHighGainDb, 4);
        mixed(p.drive, untouched.drive, 0.25f);
    }
}

TEST(PlayerState, ApplyWithJumpSkipsTheGlide)
{
    PlayerSettings s;
    s.volume = 0.25f;
    s.sampleBpm = 90;
    for (const bool jump : { false, true })
    {
        PlayerState p;
        PlayerSettings::applyTo(s, p, jump, true);
        EXPECT_EQ(p.volume.smoothed.load(), jump ? 0.25f : 0.85f);
        EXPECT_EQ(p.sampleBpm.current.load(), jump ? 90.0f : 124.0f);
    }
}

TEST(PlayerState, HeldNotesSpanTwoWords)
{
    PlayerState p;
    for (const int offset : { -36, 0, 27, 28, 36 })
        p.setHeldNote(offset, true);
    p.setHeldNote(37, true);
    p.setHeldNote(-37, true);
    EXPECT_EQ(p.heldNotes[0].load(), (uint64_t(1) << 0) | (uint64_t(1) << 36) | (uint64_t(1) << 63));
    EXPECT_EQ(p.heldNotes[1].load(), (uint64_t(1) << 0) | (uint64_t(1) << 8));
    EXPECT_TRUE(p.isHeldNote(28));
    p.setHeldNote(28, false);
    EXPECT_FALSE(p.isHeldNote(28));
    EXPECT_TRUE(p.isHeldNote(36));
    p.clearHeldNotes();
    EXPECT_FALSE(p.isHeldNote(-36));
}
