// What a build by name leaves on the strips it fills: the sample's own family and instrument,
// so the strip names and steps what it holds, and loops that play locked to the bar at the
// master tempo whatever their transposition.

#include "StandInWindow.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/library/Families.h"
#include "corvel/render/PlayerRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
struct BuildByName : public corvel::test::StandInWindow
{
    /** A library row for a generated WAV. */
    juce::String row(const juce::String& file, int instrument, int kind, const char* root, int bpm = 0)
    {
        corvel::library::SampleTags tags;
        tags.path = samples().getChildFile(file + ".wav").getFullPathName().toStdString();
        tags.instrument.value = instrument;
        tags.kind.value = kind;
        if (root != nullptr)
            tags.root.value = root;
        if (bpm > 0)
            tags.bpm.value = bpm;
        window.tagLibrary().upsert({ tags });
        return juce::String::fromUTF8(tags.path.c_str());
    }

    /** A click on every beat of 120 BPM at 48 kHz for `bars` bars. */
    juce::String clickLoop(const juce::String& name, int bars)
    {
        const auto file = samples().getChildFile(name + ".wav");
        juce::AudioBuffer<float> buffer(2, bars * 96000);
        buffer.clear();
        for (int i = 0; i < buffer.getNumSamples(); i += 24000)
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < 48; ++k) // a short burst, easy to find after a stretch
                    buffer.setSample(c, i + k, 0.9f * (float) std::sin(k * 0.8));
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream>(file);
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(stream.get(), 48000.0, 2, 24, {}, 0));
        EXPECT_NE(writer, nullptr);
        stream.release();
        EXPECT_TRUE(writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples()));
        return file.getFullPathName();
    }

    void allSlotsAi()
    {
        for (auto& slot : window.createSettings().slots)
        {
            slot.on = true;
            slot.mode = corvel::ui::CreateMode::Ai;
        }
    }

    static corvel::library::SheetHead plan(int bpm, const char* root)
    {
        corvel::library::SheetHead head;
        head.target.bpm = bpm;
        head.target.root = root;
        return head;
    }
};

/** The frames where bursts start: the first frame above half the peak after a quiet stretch. */
std::vector<size_t> burstStarts(const std::vector<float>& wave)
{
    float peak = 0.0f;
    for (const float v : wave)
        peak = std::max(peak, std::abs(v));
    std::vector<size_t> starts;
    for (size_t i = 0; i < wave.size(); ++i)
        if (std::abs(wave[i]) > 0.5f * peak && (starts.empty() || i - starts.back() > 6000))
            starts.push_back(i);
    return starts;
}

TEST_F(BuildByName, EachStripTakesTheFamilyOfTheSampleItGotAndStepsThatFamily)
{
    wav("kick", 4800);
    row("kick", 0, 1, nullptr);
    for (const char* name : { "snare1", "snare2" })
    {
        wav(name, 4800);
        row(name, 2, 1, nullptr);
    }
    wav("pad", 4800);
    row("pad", 17, 1, "C");
    // Every strip still says what an earlier build put there.
    for (int k = 0; k < 8; ++k)
    {
        window.players()[k].instrument = 0;
        window.players()[k].family = 0;
        window.strip(k).setInstrument(0, 0, {});
    }
    allSlotsAi();
    window.buildByName(plan(124, "C"), {});

    struct Expect
    {
        int strip, family, instrument;
        const char* label;
    };
    for (const auto& e : { Expect{ 0, 0, 0, "Kick" }, Expect{ 1, 1, 2, "Snare" }, Expect{ 7, 7, 17, "Fx" } })
    {
        SCOPED_TRACE(e.label);
        EXPECT_FALSE(window.players()[e.strip].samplePath.isEmpty());
        EXPECT_EQ(window.players()[e.strip].family, e.family);
        EXPECT_EQ(window.players()[e.strip].instrument, e.instrument);
        EXPECT_EQ(window.strip(e.strip).family(), e.family);
        EXPECT_EQ(window.strip(e.strip).instrument(), e.instrument);
        EXPECT_EQ(window.strip(e.strip).instrumentButton.name, e.label);
        EXPECT_EQ(window.strip(e.strip).controls.family(), e.family); // the crate buttons know it too
        EXPECT_EQ(window.strip(e.strip).controls.instrument(), e.instrument);
    }
    // A strip the build left without a pick keeps what it showed.
    EXPECT_EQ(window.players()[2].family, 0);

    // The snare strip steps through snares, never to a kick.
    for (int step = 0; step < 3; ++step)
    {
        render(1);
        tick();
        window.stepCrate(1, 1);
        EXPECT_TRUE(window.players()[1].samplePath.contains("snare")) << window.players()[1].samplePath;
    }
}

TEST_F(BuildByName, ATransposedLoopPlaysLockedToTheBarAtTheMasterTempo)
{
    const auto bass = clickLoop("bassloop", 2);
    row("bassloop", 11, 0, "A", 120); // the strips are written in C: A plays at +3
    auto& state = rig.engine.player(4);
    state.pitchMode.store(true); // the strip was PITCHED
    state.poly.store(true);
    allSlotsAi();
    window.buildByName(plan(128, "A"), {}); // a bass in A for a song in A: the pick scores well
    render(1);

    ASSERT_EQ(window.players()[4].samplePath, bass);
    EXPECT_EQ(state.mode.load(), corvel::kLoop);
    EXPECT_FLOAT_EQ(state.pitchSemitones.target(), 3.0f);
    EXPECT_FALSE(state.pitchMode.load());
    EXPECT_FALSE(state.poly.load());
    const auto params = state.stretchParams(128.0, 48000.0, 48000.0, 0.0f);
    EXPECT_NE(params.engine, corvel::kPitch);
    EXPECT_NEAR(params.stretch, 120.0 / 128.0, 1e-9);

    // Heard: one burst per beat at 128 BPM (22500 frames), not the 18900 a resampled +3 gives.
    const auto out = corvel::renderPlayerAudio(window.snapshotSession(), 4, window.players()[4].sample);
    ASSERT_TRUE(out.ok) << out.error;
    const auto starts = burstStarts(out.left);
    ASSERT_GE(starts.size(), 6u);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_NEAR((double) (starts[i] - starts[i - 1]), 22500.0, 600.0) << "burst " << i;
}

// The same rule for every sample a build places (by name, RND, the producer's crates, a step).
TEST_F(BuildByName, ABuiltSampleIsResampledOnlyWhereThatKeepsItInTime)
{
    struct Case
    {
        const char* what;
        int mode, instrument;
        float pitch;
        bool pitchedBefore, pitchedAfter;
    };
    const Case cases[] = {
        { "a one-shot plays its notes at their pitch", corvel::kOneShot, 0, 0.0f, false, true },
        { "a slice set too", corvel::kSlice, 9, 0.0f, false, true },
        { "a bass loop at its pitch: the key may move it", corvel::kLoop, 11, 0.0f, true, false },
        { "an 808 loop", corvel::kLoop, 10, 0.0f, true, false },
        { "a transposed loop of no known instrument", corvel::kLoop, -1, -2.0f, true, false },
        { "a drum loop at its own pitch", corvel::kLoop, 9, 0.0f, false, true },
        { "an unknown loop at its own pitch keeps the strip's choice", corvel::kLoop, -1, 0.0f, true, true },
    };
    auto& state = rig.engine.player(2);
    for (const auto& c : cases)
    {
        state.mode.store(c.mode);
        state.pitchSemitones.set(c.pitch);
        state.pitchMode.store(c.pitchedBefore);
        window.voiceBuiltSample(2, c.instrument);
        EXPECT_EQ(state.pitchMode.load(), c.pitchedAfter) << c.what;
    }
}

// The summary names the tempo the build set; once another tempo plays, the line drops it and
// keeps the counts, which are still true.
TEST_F(BuildByName, TheSummaryDropsItsTempoOnceAnotherPlays)
{
    wav("kick", 4800);
    row("kick", 0, 1, nullptr);
    allSlotsAi();
    window.buildByName(plan(128, "C"), {});
    const auto summary = juce::String::fromUTF8("1 of 8 at 128 \xe2\x80\x94 no model, name parser only");
    EXPECT_EQ(window.statusText(), summary);
    for (int i = 0; i < MainComponent::kRefreshTicks; ++i)
        tick();
    EXPECT_EQ(window.statusText(), summary); // still the tempo it names

    rig.transport.setTempo(100.0);
    render(1);
    for (int i = 0; i < MainComponent::kRefreshTicks; ++i)
        tick();
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("1 of 8 \xe2\x80\x94 no model, name parser only"));
    rig.transport.setTempo(128.0); // back again: the line does not take the old claim back
    render(1);
    for (int i = 0; i < MainComponent::kRefreshTicks; ++i)
        tick();
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("1 of 8 \xe2\x80\x94 no model, name parser only"));

    // A later message on the line is never rewritten.
    window.buildByName(plan(128, "C"), {});
    window.setStatus("saved song.corvel at 128", juce::Colours::green);
    rig.transport.setTempo(90.0);
    render(1);
    for (int i = 0; i < MainComponent::kRefreshTicks; ++i)
        tick();
    EXPECT_EQ(window.statusText(), "saved song.corvel at 128");
}
} // namespace
