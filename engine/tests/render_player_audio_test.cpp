#include "TempFolder.h"
#include "ToneProbe.h"
#include "ToolRun.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/render/PlayerRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>

using corvel::AudioRender;
using corvel::LoopSpan;
using corvel::PlayerSettings;
using corvel::RenderOptions;
using corvel::SampleData;
using corvel::SamplePtr;
using corvel::SessionData;

namespace
{
constexpr double kBar48k = 96000.0; // 120 BPM at 48000 Hz

int masterLatency(double rate) { return (int(std::lround(0.002 * rate)) & ~1) + 18; }

SamplePtr makeSample(std::vector<float> wave, float rate = 48000.0f)
{
    return std::make_shared<const SampleData>("test", "/samples/test.wav", wave, wave, rate);
}

/** A click (1.0) on every beat of 120 BPM at 48000 Hz, silence between. */
SamplePtr clickTrain(int frames)
{
    std::vector<float> wave((size_t) frames, 0.0f);
    for (int i = 0; i < frames; i += 24000)
        wave[(size_t) i] = 1.0f;
    return makeSample(wave);
}

/** A session at 120 BPM with player 0 looping `bars` of its sample on the resampler. */
SessionData loopSession(double bars)
{
    SessionData s;
    s.bpm = 120.0;
    s.players.resize(24);
    PlayerSettings& p = s.players[0];
    p.mode = corvel::kLoop;
    p.sampleBpm = 120.0f;
    p.loopLengthBarsX100 = (int) std::lround(bars * 100.0);
    p.pitchMode = true;
    p.volume = 1.0f;
    return s;
}

size_t loudestFrame(const std::vector<float>& v, size_t from, size_t to)
{
    size_t best = from;
    for (size_t i = from; i < std::min(to, v.size()); ++i)
        if (std::abs(v[i]) > std::abs(v[best]))
            best = i;
    return best;
}
} // namespace

TEST(RenderPlayerAudio, LoopWindowStartsWholePassesAfterTheLaunchBar)
{
    struct Case
    {
        double bars;
        double rate;
        int passes;
    };
    for (const Case c : { Case{ 1.0, 48000.0, 2 }, Case{ 4.0, 48000.0, 1 }, Case{ 0.5, 48000.0, 4 },
                          Case{ 0.3, 48000.0, 7 }, Case{ 1.0, 44100.0, 2 } })
    {
        SCOPED_TRACE(testing::Message() << c.bars << " bars at " << c.rate);
        RenderOptions options;
        options.sampleRate = c.rate;
        const AudioRender r = corvel::renderPlayerAudio(loopSession(c.bars), 0, clickTrain(4 * 96000), options);
        ASSERT_TRUE(r.ok) << r.error;
        const double bar = c.rate * 2.0;
        const auto length = (size_t) std::llrint(c.bars * bar);
        EXPECT_EQ(r.left.size(), length);
        EXPECT_EQ(r.right.size(), length);
        EXPECT_DOUBLE_EQ(r.bars, c.bars);
        EXPECT_EQ(r.windowOffset, std::llround(c.passes * c.bars * bar) + masterLatency(c.rate));

        // The click on the sample's first frame is on the loop's first frame, and one a beat
        // later on its beat: the cut falls on a pass boundary.
        const size_t beat = (size_t) std::llrint(c.rate / 2.0);
        const size_t first = loudestFrame(r.left, 0, beat / 2);
        EXPECT_LE(first, c.rate == 48000.0 ? 0u : 1u);
        EXPECT_GT(std::abs(r.left[first]), 0.3f);
        EXPECT_LT(std::abs(r.left.back()), 0.05f);
        if (length > beat)
        {
            EXPECT_NEAR((double) loudestFrame(r.left, beat / 2, beat + beat / 2), (double) beat, 1.0);
        }
    }
}

TEST(RenderPlayerAudio, OneShotWithoutNotesIsItsPlayRangeFromTheBarLine)
{
    // A sine with a click a quarter of the way in: the file is the sample, frame for frame.
    std::vector<float> wave = corvel::test::sine(1000.0, 48000.0, 24000, 0.25f);
    wave[6000] = 1.0f;
    SessionData s = loopSession(1.0);
    s.players[0].mode = corvel::kOneShot;
    s.players[0].markerS = 0.0f;
    s.players[0].markerE = 1.0f;

    const AudioRender r = corvel::renderPlayerAudio(s, 0, makeSample(wave));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.left.size(), 24000u);
    EXPECT_EQ(r.windowOffset, masterLatency(48000.0));
    EXPECT_NEAR(r.bars, 0.25, 1e-12);
    EXPECT_EQ(loudestFrame(r.left, 0, r.left.size()), 6000u);
    // Sounding from the start (past the few frames of attack), nothing of the silence before it.
    EXPECT_NEAR(
        corvel::test::amplitudeAt(std::vector<float>(r.left.begin(), r.left.begin() + 4800), 1000.0, 48000.0, 48), 0.25,
        0.01);
}

TEST(RenderPlayerAudio, OnlyThePlayerAndItsSendsReachTheOutput)
{
    const SamplePtr sine = makeSample(corvel::test::sine(500.0, 48000.0, 96000, 0.5f));
    SessionData alone = loopSession(1.0);

    // The same player, but it feeds and follows the sidechain, and another player is loud and
    // busy with every send open.
    SessionData crowded = alone;
    crowded.sidechainOn = true;
    crowded.limitOn = crowded.compOn = crowded.clipOn = true;
    crowded.masterVolume = 0.2f;
    crowded.players[0].isSidechainSource = true;
    crowded.players[0].sidechainAmount = 1.0f;
    PlayerSettings& other = crowded.players[3];
    other.volume = 1.0f;
    other.delaySend = other.reverbSend = 1.0f;
    other.isSidechainSource = true;
    other.notes = { { 0.0, 1.0, 0, 1.0f }, { 2.0, 1.0, 0, 1.0f } };

    const AudioRender a = corvel::renderPlayerAudio(alone, 0, sine);
    const AudioRender b = corvel::renderPlayerAudio(crowded, 0, sine);
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
    EXPECT_NEAR(a.peak, 0.5f, 0.01f); // no master volume, no limiter

    // Its own sends are heard, through the master delay and reverb.
    SessionData sends = alone;
    sends.players[0].delaySend = 0.5f;
    sends.players[0].reverbSend = 0.5f;
    const AudioRender c = corvel::renderPlayerAudio(sends, 0, sine);
    ASSERT_TRUE(c.ok);
    EXPECT_NE(a.left, c.left);
}

TEST(RenderPlayerAudio, FailuresGiveTheirTextAndNoAudio)
{
    const SamplePtr clicks = clickTrain(96000);
    const std::atomic<bool> abortNow{ true };
    RenderOptions aborted;
    aborted.abort = &abortNow;
    RenderOptions small;
    small.maxSeconds = 5.0; // a one-bar loop needs 1 + 2 + 2 bars of capture = 10 s

    SessionData twoPlayers = loopSession(1.0);
    twoPlayers.players.resize(2);

    struct Case
    {
        const char* text;
        SessionData session;
        int player;
        SamplePtr sample;
        RenderOptions options;
    };
    // clang-format off
    const Case cases[] = {
        { "no such player", loopSession(1.0), 24, clicks, {} },
        { "no such player", loopSession(1.0), -1, clicks, {} },
        { "no such player", twoPlayers, 2, clicks, {} },
        { "the player is empty", loopSession(1.0), 0, nullptr, {} },
        { "the player is empty", loopSession(1.0), 0, makeSample({}), {} },
        { "stopped", loopSession(1.0), 0, clicks, aborted },
        { "that loop is too long to render", loopSession(1.0), 0, clicks, small },
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const AudioRender r = corvel::renderPlayerAudio(c.session, c.player, c.sample, c.options);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, c.text);
        EXPECT_TRUE(r.left.empty() && r.right.empty());
        EXPECT_EQ(r.peak, 0.0f);
    }
}

TEST(RenderPlayerAudio, LoopSpanTakesRollThenFixedLoopThenSample)
{
    const SamplePtr second = makeSample(std::vector<float>(48000, 0.0f)); // one second at 48 kHz
    const corvel::NoteList toBeatNine = { { 0.0, 1.0, 0, 1.0f }, { 8.0, 1.0, 0, 1.0f } };

    struct Case
    {
        const char* name;
        int mode;
        bool followsRoll;
        int seqBarsX100;
        int loopBarsX100;
        float sampleBpm;
        bool notes;
        double rate;
        LoopSpan expected;
    };
    // clang-format off
    const Case cases[] = {
        { "roll to beat 9", corvel::kLoop, true, 0, 200, 120.0f, true, 48000.0, { 4 * kBar48k, 4.0, true, true } },
        { "set roll length", corvel::kOneShot, false, 300, 0, 120.0f, true, 48000.0, { 3 * kBar48k, 3.0, true, true } },
        { "fixed loop", corvel::kLoop, false, 300, 200, 120.0f, true, 48000.0, { 2 * kBar48k, 2.0, false, true } },
        { "loop of the sample", corvel::kLoop, false, 0, 0, 120.0f, false, 48000.0, { 48000.0, 0.5, false, false } },
        { "slower sample", corvel::kLoop, false, 0, 0, 60.0f, false, 48000.0, { 24000.0, 0.25, false, false } },
        { "one-shot at 96 kHz", corvel::kOneShot, false, 0, 0, 120.0f, false, 96000.0, { 96000.0, 0.5, false, false } },
        { "a bar under a frame", corvel::kLoop, false, 0, 100, 120.0f, false, 0.1, { 0.0, 0.0, false, false } },
    };
    // clang-format on
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        corvel::PlayerState state;
        state.mode = c.mode;
        state.loopFollowsRoll = c.followsRoll;
        state.seqLengthBarsX100 = c.seqBarsX100;
        state.loopLengthBarsX100 = c.loopBarsX100;
        state.sampleBpm.jump(c.sampleBpm);
        state.pitchMode = true;
        const LoopSpan span
            = corvel::loopSpan(state, *second, c.notes ? toBeatNine : corvel::NoteList{}, 120.0, c.rate);
        EXPECT_NEAR(span.frames, c.expected.frames, 1e-6);
        EXPECT_NEAR(span.bars, c.expected.bars, 1e-12);
        EXPECT_EQ(span.fromRoll, c.expected.fromRoll);
        EXPECT_EQ(span.fixedBars, c.expected.fixedBars);
    }
}

TEST(RenderPlayerAudio, SettleTimeIsWholePassesOfAtLeastTwoBars)
{
    struct Case
    {
        double bars;
        int mode;
        bool fromRoll;
        double passes;
    };
    for (const Case c : { Case{ 1.0, corvel::kLoop, false, 2 }, Case{ 4.0, corvel::kLoop, false, 1 },
                          Case{ 0.5, corvel::kLoop, false, 4 }, Case{ 0.3, corvel::kLoop, false, 7 },
                          Case{ 3.0, corvel::kLoop, false, 1 }, Case{ 1.0, corvel::kOneShot, true, 2 },
                          Case{ 1.0, corvel::kOneShot, false, 0 }, Case{ 1.0, corvel::kSlice, false, 0 } })
    {
        SCOPED_TRACE(testing::Message() << c.bars << " bars, mode " << c.mode);
        const LoopSpan span{ c.bars * kBar48k, c.bars, c.fromRoll, c.fromRoll };
        EXPECT_NEAR(corvel::settleFrames(span, c.mode, kBar48k), c.passes * c.bars * kBar48k, 1e-6);
    }
}

TEST(RenderPlayerAudio, WrittenAsWavItReadsBackAtTheRenderRateAndLength)
{
    if (! corvel::test::toolExists("soxi"))
        GTEST_SKIP() << "needs soxi";
    RenderOptions options;
    options.sampleRate = 44100.0;
    const AudioRender r = corvel::renderPlayerAudio(loopSession(0.5), 0, clickTrain(96000), options);
    ASSERT_TRUE(r.ok) << r.error;

    const juce::File folder = corvel::test::makeTempFolder("corvel-render-wav");
    const juce::File file = folder.getChildFile("loop.wav");
    {
        auto stream = std::make_unique<juce::FileOutputStream>(file);
        ASSERT_TRUE(stream->openedOk());
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), 44100.0, 2, 24, {}, 0));
        ASSERT_NE(writer, nullptr);
        stream.release();
        const float* channels[] = { r.left.data(), r.right.data() };
        ASSERT_TRUE(writer->writeFromFloatArrays(channels, 2, (int) r.left.size()));
    }
    const juce::String path = file.getFullPathName();
    EXPECT_EQ(corvel::test::runTool({ "soxi", "-c", path }).trim(), "2");
    EXPECT_EQ(corvel::test::runTool({ "soxi", "-r", path }).trim(), "44100");
    EXPECT_EQ(corvel::test::runTool({ "soxi", "-s", path }).trim(), juce::String((int) r.left.size()));
    EXPECT_EQ(r.left.size(), 44100u);
    folder.deleteRecursively();
}

TEST(RenderPlayerAudio, TimeStretchedLoopPlaysThroughTheWholeWindow)
{
    // A sample at 100 BPM stretched to 120 through Rubber Band: one bar of output, the sine at
    // its level from the first frame to the last.
    SessionData s = loopSession(1.0);
    s.players[0].pitchMode = false;
    s.players[0].engine = corvel::kRubberBand;
    s.players[0].sampleBpm = 100.0f;
    const AudioRender r
        = corvel::renderPlayerAudio(s, 0, makeSample(corvel::test::sine(500.0, 48000.0, 4 * 115200, 0.5f)));
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_EQ(r.left.size(), 96000u);
    for (size_t from : { size_t(0), size_t(48000), size_t(96000 - 4800) })
    {
        const std::vector<float> part(r.left.begin() + (long) from, r.left.begin() + (long) from + 4800);
        EXPECT_NEAR(corvel::test::amplitudeAt(part, 500.0, 48000.0, 0), 0.5, 0.05) << "from " << from;
    }
}

TEST(RenderPlayerAudio, RollsAndSlicesPlayFromTheLaunchBar)
{
    // Four beats of clicks, each 1200 frames after its beat and a little louder than the last,
    // so which slice sounded can be read off its level.
    std::vector<float> wave(96000, 0.0f);
    for (int beat = 0; beat < 4; ++beat)
        wave[(size_t) (beat * 24000 + 1200)] = 0.2f * float(beat + 1);
    const SamplePtr sample = makeSample(wave);
    const auto quarters = std::make_shared<corvel::SliceSet>(corvel::SliceSet{ { 0.0f, 0.25f, 0.5f, 0.75f } });

    struct Case
    {
        const char* name;
        int mode;
        corvel::NoteList notes;
        size_t length;
        int64_t offset;
        size_t loudest;
        float level;
        corvel::SliceSetPtr slices;
    };
    const int64_t latency = masterLatency(48000.0);
    // clang-format off
    const Case cases[] = {
        // The hit on beat 1 rings on into the next pass: its last click is heard at 1200.
        { "one-shot with a roll", corvel::kOneShot, { { 1.0, 0.5, 0, 1.0f } }, 96000, 2 * 96000 + latency, 1200, 0.8f, quarters },
        { "slice 2 from the roll", corvel::kSlice, { { 0.0, 1.0, 2, 1.0f } }, 96000, 2 * 96000 + latency, 1200, 0.6f, quarters },
        // Without the live player's slices, its settings cut the sample: a grid of beats.
        { "slice 3 on the beat grid", corvel::kSlice, { { 0.0, 1.0, 3, 1.0f } }, 96000, 2 * 96000 + latency, 1200, 0.8f, nullptr },
        { "slices without a roll", corvel::kSlice, {}, 96000, latency, 72000 + 1200, 0.8f, quarters },
    };
    // clang-format on
    // The resampler spreads a lone click over neighbouring frames, so its level is compared
    // between the cases: the same gain means the same click.
    std::vector<float> gains;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SessionData s = loopSession(1.0);
        PlayerSettings& p = s.players[0];
        p.mode = c.mode;
        p.notes = c.notes;
        p.seqLengthBarsX100 = 100;
        p.sliceType = 1;
        p.sliceGridDiv32 = 8;
        const AudioRender r = corvel::renderPlayerAudio(s, 0, sample, {}, c.slices);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.left.size(), c.length);
        EXPECT_EQ(r.windowOffset, c.offset);
        const size_t loudest = loudestFrame(r.left, 0, r.left.size());
        EXPECT_EQ(loudest, c.loudest);
        gains.push_back(r.left[loudest] / c.level);
    }
    ASSERT_EQ(gains.size(), 4u);
    EXPECT_GT(gains[0], 0.3f);
    for (float gain : gains)
        EXPECT_NEAR(gain, gains[0], 0.03f * gains[0]);
}
