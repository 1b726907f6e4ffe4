// What a build by name leaves on the strips it fills: the sample's own family and instrument,
// so the strip names and steps what it holds, and loops that play locked to the bar at the
// master tempo whatever their transposition.

#include "StandInWindow.h"
#include "WaitUntil.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/library/Families.h"
#include "corvel/render/PlayerRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>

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
        EXPECT_TRUE(corvel::test::writeWav(file, buffer, 48000.0));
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
    ASSERT_TRUE(settleLoads());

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
    ASSERT_TRUE(settleLoads());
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
    ASSERT_TRUE(settleLoads());
    const auto summary = juce::String::fromUTF8("1 of 8 at 128 — no model, name parser only");
    EXPECT_EQ(window.statusText(), summary);
    for (int i = 0; i < MainComponent::kRefreshTicks; ++i)
        tick();
    EXPECT_EQ(window.statusText(), summary); // still the tempo it names

    rig.transport.setTempo(100.0);
    render(1);
    for (int i = 0; i < MainComponent::kRefreshTicks; ++i)
        tick();
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("1 of 8 — no model, name parser only"));
    rig.transport.setTempo(128.0); // back again: the line does not take the old claim back
    render(1);
    for (int i = 0; i < MainComponent::kRefreshTicks; ++i)
        tick();
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("1 of 8 — no model, name parser only"));

    // A later message on the line is never rewritten.
    window.buildByName(plan(128, "C"), {});
    ASSERT_TRUE(settleLoads());
    window.setStatus("saved song.corvel at 128", juce::Colours::green);
    rig.transport.setTempo(90.0);
    render(1);
    for (int i = 0; i < MainComponent::kRefreshTicks; ++i)
        tick();
    EXPECT_EQ(window.statusText(), "saved song.corvel at 128");
}

/** Holds the last of eight decodes, and every analysis, until let go; notes the threads that
    decode and analyse. */
struct DecodeGate
{
    std::thread::id window = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable changed;
    int started = 0, decoded = 0;
    bool lastLetGo = false, analysesLetGo = false;
    bool onWindow = false; // a decode or an analysis ran on the window's thread

    /** The loader may outlive the test's body: its decoder holds the gate. */
    static corvel::SampleLoader::Decode decode(const std::shared_ptr<DecodeGate>& gate)
    {
        return [gate](const juce::File& file) {
            std::unique_lock<std::mutex> hold(gate->lock);
            gate->onWindow = gate->onWindow || std::this_thread::get_id() == gate->window;
            if (++gate->started == 8)
                gate->changed.wait(hold, [&] { return gate->lastLetGo; });
            hold.unlock();
            auto result = StripPlayers::decodeWithOnsets(file);
            if (result.analyse)
                result.analyse = [gate, analyse = std::move(result.analyse)] {
                    {
                        std::unique_lock<std::mutex> noted(gate->lock);
                        gate->onWindow = gate->onWindow || std::this_thread::get_id() == gate->window;
                        gate->changed.wait(noted, [&] { return gate->analysesLetGo; });
                    }
                    return analyse();
                };
            hold.lock();
            ++gate->decoded;
            gate->changed.notify_all();
            return result;
        };
    }
    void letGoOfTheLast()
    {
        const std::lock_guard<std::mutex> hold(lock);
        lastLetGo = true;
        changed.notify_all();
    }
    void letGoOfTheAnalyses()
    {
        const std::lock_guard<std::mutex> hold(lock);
        analysesLetGo = true;
        changed.notify_all();
    }
    /** Lets everything go when the test's body ends, however it ends: the window joins its loader. */
    struct Opener
    {
        std::shared_ptr<DecodeGate> gate;
        ~Opener()
        {
            gate->letGoOfTheLast();
            gate->letGoOfTheAnalyses();
        }
    };
    bool waitForDecoded(int count)
    {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::milliseconds(corvel::test::kPatienceMs),
                                [&] { return decoded >= count; });
    }
};

// A build by name on a 430-row library: the eight picks (8 s stereo loops, as a pack holds
// them) decode on the loader's thread; the window lands nothing, reports nothing and leaves the
// transport alone until the last of them is in, then lands them all with the counts and texts
// of a build that decoded in place. (How long the window's thread is held is bench_build_by_name's
// to measure.)
TEST_F(BuildByName, ThePicksDecodeOffTheWindowsThreadAndTheBuildLandsOnceAllEightAreIn)
{
    const int instruments[8] = { 0, 3, 5, 9, 11, 13, 14, 16 }; // one of each family
    juce::StringArray names;
    for (int f = 0; f < 8; ++f)
    {
        // Every row of a family is the same sound under its own name (a hard link), so whichever
        // the picker ranks first is a full-size loop.
        const auto name = "loop" + juce::String(f);
        const auto first = samples().getChildFile(name + ".wav");
        ASSERT_TRUE(corvel::test::writeSineWav(first, 48000.0, 2, 8 * 48000));
        std::vector<corvel::library::SampleTags> rows;
        for (int r = 0; r < (f < 6 ? 54 : 53); ++r)
        {
            const auto file = r == 0 ? first : samples().getChildFile(name + "_" + juce::String(r) + ".wav");
            if (r > 0)
            {
                ASSERT_EQ(::link(first.getFullPathName().toRawUTF8(), file.getFullPathName().toRawUTF8()), 0);
            }
            corvel::library::SampleTags tags;
            tags.path = file.getFullPathName().toStdString();
            tags.instrument.value = instruments[f];
            tags.kind.value = 0;
            tags.root.value = "C";
            tags.bpm.value = 120;
            rows.push_back(tags);
        }
        window.tagLibrary().upsert(rows);
    }
    ASSERT_EQ(window.tagLibrary().index().count(), 430u);
    const auto gate = std::make_shared<DecodeGate>();
    const DecodeGate::Opener opener{ gate };
    window.players().sampleLoader().setDecode(DecodeGate::decode(gate));
    allSlotsAi();
    const auto report = juce::String::fromUTF8("8 of 8 at 124 — no model, name parser only");
    const auto logged = juce::String::fromUTF8("build: done — ") + report;

    window.buildByName(plan(124, "C"), {});

    // Seven of eight in: still nothing of the build on the strips, in the status line or the log.
    ASSERT_TRUE(gate->waitForDecoded(7));
    for (int i = 0; i < 20; ++i)
        tick();
    EXPECT_NE(window.statusText(), report);
    EXPECT_FALSE(corvel::diagnostics::logFile().loadFileAsString().contains(logged));
    EXPECT_FALSE(rig.transport.isPlaying());
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(window.players()[k].sample, nullptr) << "strip " << k + 1;

    gate->letGoOfTheLast();
    const auto tickUntil = [&](const std::function<bool()>& done) {
        return corvel::test::waitUntil([&] {
            if (done())
                return true;
            tick();
            return done();
        });
    };
    ASSERT_TRUE(tickUntil([&] { return window.statusText() == report; }));
    const auto log = corvel::diagnostics::logFile().loadFileAsString();
    EXPECT_EQ(log.indexOf(logged), log.lastIndexOf(logged)) << "one report";
    EXPECT_TRUE(log.contains(logged));
    EXPECT_TRUE(rig.transport.isPlaying());
    for (int k = 0; k < 8; ++k)
    {
        const auto& held = window.players()[k];
        ASSERT_NE(held.sample, nullptr) << "strip " << k + 1;
        EXPECT_EQ(held.sample->numFrames, 8 * 48000);
        EXPECT_EQ(held.family, k);
        EXPECT_EQ(window.tagLibrary().served[window.tagLibrary().served.size() - 8 + (size_t) k],
                  held.samplePath.toStdString())
            << "served in slot order";
        // Not analysed on the window's thread meanwhile: the slices wait for the loader's onsets.
        EXPECT_EQ(held.onsets, nullptr) << "strip " << k + 1;
        EXPECT_TRUE(held.onsetsAwaited) << "strip " << k + 1;
    }

    gate->letGoOfTheAnalyses();
    ASSERT_TRUE(tickUntil([&] { return ! window.samplesOnTheirWay(); }));
    for (int k = 0; k < 8; ++k)
    {
        const auto& held = window.players()[k];
        const auto fromLoader = window.players().sampleLoader().result(held.samplePath.toStdString());
        const auto* onsets = std::any_cast<corvel::library::OnsetMapPtr>(&fromLoader.analysis);
        ASSERT_NE(onsets, nullptr) << "strip " << k + 1;
        EXPECT_EQ(held.onsets, *onsets) << "the loader's onsets, for the transient slices";
    }
    {
        const std::lock_guard<std::mutex> hold(gate->lock);
        EXPECT_FALSE(gate->onWindow) << "a decode or an analysis ran on the window's thread";
    }
}
} // namespace
