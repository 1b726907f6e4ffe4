#include "corvel/audio/PlayerState.h"
#include "corvel/audio/Stretcher.h"
#include "corvel/audio/StretcherFactory.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using corvel::StretchParams;
using corvel::StretchSettings;

StretchParams paramsWith(int engine, int block, int interval)
{
    StretchParams p;
    p.engine = engine;
    p.sigBlock = block;
    p.sigInterval = interval;
    return p;
}

TEST(StretchSettings, OnlyTheTimeStretchEngineCarriesBlockIntervalAndMovingPitch)
{
    struct Case
    {
        int engine, block, interval;
        bool pitchMoves;
        int p1, p2;
        bool carried;
    };
    const Case cases[] = { { 0, 2048, 512, false, 2048, 512, false },
                           { 0, 0, 0, true, 0, 0, true },
                           { 1, 2048, 512, true, -1, -1, false } };
    for (const auto& c : cases)
    {
        StretchParams p = paramsWith(c.engine, c.block, c.interval);
        p.pitchMoves = c.pitchMoves;
        const auto s = corvel::stretchSettingsFor(44100, p);
        EXPECT_EQ(s, (StretchSettings{ 44100, c.engine, c.p1, c.p2, -1, c.carried })) << "engine " << c.engine;
    }
}

TEST(StretchSettings, DifferInAnyFieldMeansNotInterchangeable)
{
    const StretchSettings base{ 48000, 0, 4096, 1024, -1 };
    StretchSettings variants[6] = { base, base, base, base, base, base };
    variants[0].sampleRate = 44100;
    variants[1].engine = 1;
    variants[2].p1 = 2048;
    variants[3].p2 = 512;
    variants[4].reserved = 0;
    variants[5].pitchMoves = true;
    for (const auto& v : variants)
        EXPECT_NE(v, base);
    EXPECT_EQ(base, (StretchSettings{ 48000, 0, 4096, 1024, -1 }));
}

TEST(StretchSettings, RatioIsInputFramesPerOutputFrame)
{
    struct Case
    {
        int engine;
        double stretch, pitch, ratio;
    };
    const Case cases[] = {
        { 1, 2.0, 2.0, 1.0 },  { 1, 0.5, 1.0, 2.0 }, { 0, 2.0, 2.0, 0.5 },
        { 3, 0.25, 4.0, 4.0 }, { 1, 0.0, 1.5, 1.5 }, { 0, 1e-10, 1.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        StretchParams p;
        p.engine = c.engine;
        p.stretch = c.stretch;
        p.pitch = c.pitch;
        EXPECT_DOUBLE_EQ(corvel::stretchRatio(p), c.ratio) << c.engine << " " << c.stretch;
    }
}

TEST(StretchSettings, EngineNames)
{
    const char* names[] = { "Signalsmith", "Pitch", "Bungee", "RubberBand", "?" };
    for (int e = 0; e < 5; ++e)
        EXPECT_EQ(std::string(corvel::stretchEngineName(e)), names[e]);
    EXPECT_EQ(std::string(corvel::stretchEngineName(7)), "?");
    EXPECT_EQ(std::string(corvel::stretchEngineName(-1)), "?");
}
} // namespace

TEST(StretchSettings, TheFeedersLookAtAPlayerWantsWhatItsWholeParamsWant)
{
    // The feeder reads only the fields a stretcher's settings are made of; for every kind of
    // player they must ask for the stretcher the whole params ask for.
    struct Case
    {
        int engine;
        bool pitchMode, poly, notesTranspose;
        int block, interval;
        float semitones, cents, extra;
    };
    const Case cases[] = {
        { corvel::kRubberBand, false, false, false, 4096, 1024, 0.0f, 0.0f, 0.0f },
        { corvel::kSignalsmith, false, false, false, 2048, 512, 0.0f, 0.0f, 0.0f },
        { corvel::kSignalsmith, false, false, false, 4096, 1024, 3.0f, 0.0f, 0.0f },
        { corvel::kBungee, false, false, false, 4096, 1024, 0.0f, 25.0f, 0.0f },
        { corvel::kRubberBand, false, false, true, 4096, 1024, 0.0f, 0.0f, 0.0f },
        { corvel::kRubberBand, false, false, false, 4096, 1024, 2.0f, 0.0f, -2.0f },
        { corvel::kRubberBand, true, false, false, 4096, 1024, 0.0f, 0.0f, 0.0f },
        { corvel::kSignalsmith, false, true, false, 4096, 1024, 5.0f, 0.0f, 0.0f },
        { corvel::kPitch, false, false, false, 4096, 1024, 0.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        corvel::PlayerState p;
        p.engine = c.engine;
        p.pitchMode = c.pitchMode;
        p.poly = c.poly;
        p.notesTranspose = c.notesTranspose;
        p.sigBlock = c.block;
        p.sigInterval = c.interval;
        p.pitchSemitones.jump(c.semitones);
        p.detuneCents.jump(c.cents);
        p.sampleBpm.jump(97.0f);
        const auto whole = corvel::wantedStretchSettings(48000, p.stretchParams(120.0, 44100.0, 48000.0, c.extra));
        EXPECT_EQ(corvel::wantedStretchSettings(48000, p.settingsParams(c.extra)), whole)
            << corvel::stretchEngineName(c.engine) << " " << c.semitones << " st " << c.extra;
    }
}
