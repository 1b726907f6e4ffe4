#include "EngineRun.h"
#include "ToneProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using corvel::Engine;
using corvel::PlayerState;
using corvel::test::EngineRun;

namespace
{
constexpr int64_t kBeat = 24000; // 120 BPM at 48000 Hz

// What the master chain delays the mix by, from its stages: a limiter lookahead of 2 ms rounded
// to an even frame count, and the clipper's 18-frame oversampling path.
int masterLatencyAt48k()
{
    const int lookahead = int(std::lround(0.002 * 48000.0)) & ~1;
    return lookahead + 18;
}

corvel::SamplePtr sineSample(int frames, double freq = 1000.0, float amplitude = 1.0f)
{
    auto wave = corvel::test::sine(freq, 48000.0, frames, amplitude);
    return std::make_shared<const corvel::SampleData>("sine", "/samples/sine.wav", wave, wave, 48000.0f);
}

/** A one-shot on the resampler, started with the transport at beat 0. */
void oneShot(EngineRun& run, int player, corvel::SamplePtr sample, corvel::NoteList notes)
{
    PlayerState& p = run.engine.player(player);
    p.mode = corvel::kOneShot;
    p.engine = corvel::kPitch;
    p.sampleIn.push(std::move(sample));
    p.patternIn.push(corvel::makePattern(notes, corvel::notes::lengthFor(notes)));
    p.startRequest = 0;
}

/** Onsets: frames above the threshold after at least `gap` frames below it. */
std::vector<int64_t> onsets(const std::vector<float>& signal, float threshold, int gap)
{
    std::vector<int64_t> found;
    int64_t quiet = gap;
    for (size_t i = 0; i < signal.size(); ++i)
    {
        if (std::abs(signal[i]) > threshold)
        {
            if (quiet >= gap)
                found.push_back((int64_t) i);
            quiet = 0;
        }
        else
        {
            ++quiet;
        }
    }
    return found;
}
} // namespace

TEST(EngineRender, FullScaleSineComesOutAtTheDefaultVolumesAndTheChainLatency)
{
    EngineRun run;
    oneShot(run, 0, sineSample(48000), { { 0.0, 1.0, 0, 1.0f } });
    run.transport.setPlaying(true);
    run.runTo(24000);

    // Default player volume 0.85 and default master volume 0.85.
    const float expectedPeak = 0.85f * 0.85f;
    const float peak = *std::max_element(run.left.begin(), run.left.end());
    EXPECT_NEAR(peak, expectedPeak, expectedPeak * 0.005f);
    EXPECT_EQ(run.engine.master.chainMeters[1].load(), 0.0f) << "the limiter never reduced";

    // The voice's first frame is silent (sine phase 0 under a fade-in), its second is not.
    const int latency = masterLatencyAt48k();
    EXPECT_EQ(latency, 114);
    EXPECT_EQ(run.firstAbove(0.0f), latency + 1);
}

TEST(EngineRender, FourOnTheFloorSoundsEveryBeatAcrossTheLoop)
{
    for (const int block : { 512, 256 })
    {
        SCOPED_TRACE(block);
        EngineRun run(block);
        corvel::NoteList notes;
        for (int step = 0; step < 16; step += 4)
            notes.push_back({ step * 0.25, 0.25, 0, 1.0f });
        oneShot(run, 0, sineSample(2400), notes);
        run.transport.setPlaying(true);
        run.runTo(12 * kBeat);

        const auto found = onsets(run.left, 1.0e-3f, 4800);
        ASSERT_EQ(found.size(), 12u);
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i], int64_t(i) * kBeat + masterLatencyAt48k() + 1) << "onset " << i;
    }
}

TEST(EngineRender, IdlePlayersLeaveTheOutputSilent)
{
    EngineRun run;
    run.transport.setPlaying(true);
    run.runTo(48000);
    EXPECT_TRUE(std::all_of(run.left.begin(), run.left.end(), [](float x) { return x == 0.0f; }));
    EXPECT_TRUE(std::none_of(run.engine.playerActive.begin(), run.engine.playerActive.end(), [](bool a) { return a; }));
}

TEST(EngineRender, LongDeviceBlockRendersOnlyTheEngineBlock)
{
    EngineRun run(512);
    std::vector<float> l(1024, 9.0f), r(1024, 9.0f), tl(1024, 9.0f), tr(1024, 9.0f);
    std::vector<float> input(512, 0.25f);
    corvel::PlayerInputs inputs{};
    inputs[0].left = input.data();
    run.engine.render(run.transport, l.data(), r.data(), 1024, nullptr, nullptr, &inputs, tl.data(), tr.data());
    for (const auto* buffer : { &l, &r, &tl, &tr })
        EXPECT_TRUE(std::all_of(buffer->begin() + 512, buffer->end(), [](float x) { return x == 0.0f; }));
    EXPECT_TRUE(std::all_of(l.begin(), l.begin() + 512, [](float x) { return x != 9.0f; }));
}

TEST(EngineRender, MonoInputFeedsBothChannelsAndDriveShapesIt)
{
    const auto wave = corvel::test::sine(1000.0, 48000.0, 512, 0.5f);
    auto playerOut = [&wave](float drive, std::vector<float>& left, std::vector<float>& right) {
        EngineRun run(512);
        run.engine.player(2).drive.jump(drive);
        corvel::PlayerInputs inputs{};
        inputs[2].left = wave.data();
        run.step(&inputs);
        const float* l = run.engine.playerOutL.data() + 2 * 512;
        const float* r = run.engine.playerOutR.data() + 2 * 512;
        left.assign(l, l + 512);
        right.assign(r, r + 512);
    };
    std::vector<float> cleanL, cleanR, drivenL, drivenR;
    playerOut(0.0f, cleanL, cleanR);
    playerOut(1.0f, drivenL, drivenR);
    EXPECT_EQ(cleanL, cleanR);
    EXPECT_NEAR(*std::max_element(cleanL.begin(), cleanL.end()), 0.5f * 0.85f, 0.01f);
    for (size_t i = 0; i < cleanL.size(); ++i)
    {
        const float filtered = cleanL[i] / 0.85f;
        EXPECT_NEAR(drivenL[i], 0.85f * std::tanh(10.0f * filtered) / std::tanh(10.0f), 1.0e-5f) << i;
    }
}

TEST(EngineRender, VolumeChangeRampsAcrossTheNextBlock)
{
    // Two engines fed alike; one of them has its volume pulled to 0 between two blocks.
    const auto wave = corvel::test::sine(1000.0, 48000.0, 256 * 11, 0.5f);
    EngineRun steady(256), faded(256);
    for (int b = 0; b < 11; ++b)
    {
        if (b == 10)
            faded.engine.player(1).volume.set(0.0f);
        corvel::PlayerInputs inputs{};
        inputs[1].left = wave.data() + b * 256;
        steady.step(&inputs);
        faded.step(&inputs);
    }
    const float* reference = steady.engine.playerOutL.data() + 256;
    const float* out = faded.engine.playerOutL.data() + 256;
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR(out[i], reference[i] * (1.0f - float(i + 1) / 256.0f), 1.0e-5f) << i;
    EXPECT_EQ(out[255], 0.0f);
}

TEST(EngineRender, SidechainDucksOnlyWhenOn)
{
    constexpr int kBlocks = 40;
    const auto kick = corvel::test::sine(60.0, 48000.0, 512 * kBlocks, 0.6f);
    const auto pad = corvel::test::sine(2000.0, 48000.0, 512 * kBlocks, 0.3f);
    for (const bool on : { true, false })
    {
        SCOPED_TRACE(on);
        EngineRun run(512);
        run.engine.player(0).isSidechainSource = true;
        run.engine.player(1).sidechainAmount.jump(1.0f);
        run.engine.master.sidechainOn = on;
        for (int b = 0; b < kBlocks; ++b)
        {
            corvel::PlayerInputs inputs{};
            inputs[0].left = kick.data() + b * 512;
            inputs[1].left = pad.data() + b * 512;
            run.step(&inputs);
        }

        const std::vector<float> tail(run.left.end() - 9600, run.left.end());
        const double padLevel = corvel::test::amplitudeAt(tail, 2000.0, 48000.0, 0);
        const double undisturbed = 0.3 * 0.85 * 0.85; // player and master volume
        if (on)
            EXPECT_LT(padLevel, undisturbed * 0.5);
        else
            EXPECT_NEAR(padLevel, undisturbed, undisturbed * 0.02);
        EXPECT_GT(run.engine.master.sidechainPeak.load(), 0.4f);
    }
}

TEST(EngineRender, NoteVoicesStaySilentWithoutPoly)
{
    EngineRun run;
    PlayerState& p = run.engine.player(0);
    p.mode = corvel::kOneShot;
    p.engine = corvel::kPitch;
    p.sampleIn.push(sineSample(48000));
    run.step();
    p.setHeldNote(3, true);
    p.setHeldNote(7, true);
    for (int i = 0; i < 4; ++i)
        run.step();
    EXPECT_FALSE(run.engine.voicesOf(0).noteVoices.anyActive());

    p.poly = true;
    run.step();
    EXPECT_TRUE(run.engine.voicesOf(0).noteVoices.anyActive()) << "held notes sound once the player is poly";
    p.poly = false;
    run.step();
    EXPECT_FALSE(run.engine.voicesOf(0).noteVoices.anyActive());
    EXPECT_FALSE(p.isHeldNote(3)) << "leaving poly forgets the held notes";
}

TEST(EngineRender, APatternOfTransposedNotesAsksForAStretcherWithAMovingPitchBeforeItPlays)
{
    struct Case
    {
        int mode;
        corvel::NoteList notes;
        bool moving;
    };
    const Case cases[] = {
        { corvel::kOneShot, { { 0.0, 0.5, 0, 1.0f }, { 1.0, 0.5, 0, 1.0f } }, false },
        { corvel::kOneShot, { { 0.0, 0.5, 0, 1.0f }, { 1.0, 0.5, 7, 1.0f } }, true },
        { corvel::kSlice, { { 0.0, 0.5, 0, 1.0f }, { 1.0, 0.5, 3, 1.0f } }, false }, // slice numbers
    };
    for (const auto& c : cases)
    {
        EngineRun run;
        corvel::PlayerState& p = run.engine.player(0);
        p.mode = c.mode;
        p.patternIn.push(corvel::makePattern(c.notes, 4.0));
        run.step(); // the transport is stopped: nothing plays, the pattern is picked up
        EXPECT_EQ(p.notesTranspose.load(), c.moving) << c.mode;
    }
}

TEST(EngineRender, ANewPartWhereTheOldOneWasIsStillLookedAtForTransposedNotes)
{
    // The allocator may hand a freed part's memory to the next part: the same address, new notes.
    EngineRun run;
    corvel::PlayerState& p = run.engine.player(0);
    p.mode = corvel::kOneShot;
    corvel::PatternPtr part = corvel::makePattern({ { 0.0, 0.5, 0, 1.0f } }, 4.0);
    corvel::Pattern* memory = part.get();
    p.patternIn.push(std::move(part));
    run.step();
    ASSERT_FALSE(p.notesTranspose.load());

    memory->notes = { { 0.0, 0.5, 5, 1.0f } };
    p.patternIn.push(corvel::PatternPtr(run.engine.voicesOf(0).cursor.pattern, memory));
    run.step();
    EXPECT_TRUE(p.notesTranspose.load()) << "a pattern handed over at the same address";
}
