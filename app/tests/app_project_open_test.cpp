// Opening a project puts its samples on the players from the sample loader's thread: the window
// is free at once, each player gets its sample and then its slice points as they come, a save
// meanwhile keeps every path, a missing file is named at the open and a file that does not
// decode once the loader has read it, in the decoder's words.

#include "StandInWindow.h"
#include "WaitUntil.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/project/ProjectFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
/** Holds the loader's decodes, and then its analyses, until each is let go; notes whether any
    ran on the window's thread. */
struct LoadGate
{
    std::thread::id window = std::this_thread::get_id();
    std::mutex lock;
    std::condition_variable changed;
    bool decodes = false, analyses = false;
    bool onWindow = false;

    /** The loader may outlive the test's body: its decoder holds the gate. */
    static corvel::SampleLoader::Decode decode(const std::shared_ptr<LoadGate>& gate)
    {
        return [gate](const juce::File& file) {
            gate->pass(gate->decodes);
            auto result = StripPlayers::decodeWithOnsets(file);
            if (result.analyse)
                result.analyse = [gate, analyse = std::move(result.analyse)] {
                    gate->pass(gate->analyses);
                    return analyse();
                };
            return result;
        };
    }
    void pass(const bool& open)
    {
        std::unique_lock<std::mutex> hold(lock);
        onWindow = onWindow || std::this_thread::get_id() == window;
        changed.wait(hold, [&] { return open; });
    }
    void letGo(bool& open)
    {
        const std::lock_guard<std::mutex> hold(lock);
        open = true;
        changed.notify_all();
    }
};

struct ProjectOpen : public corvel::test::StandInWindow
{
    std::shared_ptr<LoadGate> gate = std::make_shared<LoadGate>();

    ~ProjectOpen() override
    {
        gate->letGo(gate->decodes); // the window joins its loader after this
        gate->letGo(gate->analyses);
    }

    /** Two seconds of a 120 BPM loop: a struck tone on every beat, so it has onsets to slice at. */
    juce::File beats(const juce::String& name)
    {
        const auto file = samples().getChildFile(name + ".wav");
        juce::AudioBuffer<float> buffer(2, 96000);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float env = std::exp(-(float) (i % 24000) / 2400.0f);
            for (int c = 0; c < 2; ++c)
                buffer.setSample(c, i, 0.6f * env * (float) std::sin(6.283185307 * 220.0 * i / 48000.0));
        }
        EXPECT_TRUE(corvel::test::writeWav(file, buffer, 48000.0));
        return file;
    }

    bool tickUntil(const std::function<bool()>& done)
    {
        return corvel::test::waitUntil([&] {
            if (done())
                return true;
            tick();
            return done();
        });
    }

    /** Where the beats of `beats` are heard: the first frame above half the peak after 2000
        quiet frames. */
    static std::vector<size_t> beatsIn(const std::vector<float>& wave, size_t from)
    {
        const float peak = peakOf(wave, from);
        std::vector<size_t> starts;
        size_t quiet = 0;
        for (size_t i = from; i < wave.size(); ++i)
        {
            const float level = std::abs(wave[i]);
            if (quiet >= 2000 && level > 0.5f * peak)
                starts.push_back(i);
            quiet = level < 0.05f * peak ? quiet + 1 : (level > 0.5f * peak ? 0 : quiet);
        }
        return starts;
    }

    static float peakOf(const std::vector<float>& wave, size_t from)
    {
        float peak = 0.0f;
        for (size_t i = from; i < wave.size(); ++i)
            peak = std::max(peak, std::abs(wave[i]));
        return peak;
    }
};

TEST_F(ProjectOpen, SamplesThenSlicesArriveFromTheLoaderAndTheWindowNeverWaits)
{
    // Player 1 slices a loop at its transients, player 2 loops a pad; player 3's file is gone and
    // player 4's is no audio at all.
    const auto sliced = beats("sliced"), pad = beats("pad");
    const auto gone = samples().getChildFile("gone.wav");
    const auto notAudio = samples().getChildFile("notes.wav");
    ASSERT_TRUE(notAudio.replaceWithText("not audio at all"));
    auto session = window.snapshotSession();
    session.bpm = 120.0;
    session.players[0].samplePath = sliced.getFullPathName().toStdString();
    session.players[0].mode = corvel::kSlice;
    session.players[0].sliceType = 2;
    session.players[1].samplePath = pad.getFullPathName().toStdString();
    session.players[1].mode = corvel::kLoop;
    session.players[1].sampleBpm = 120.0f;
    session.players[2].samplePath = gone.getFullPathName().toStdString();
    session.players[3].samplePath = notAudio.getFullPathName().toStdString();
    const auto project = appData.home().getChildFile("long loops.corvel");
    juce::String error;
    ASSERT_TRUE(corvel::project::save(project, session, error, nullptr)) << error;

    window.players().sampleLoader().setDecode(LoadGate::decode(gate));
    window.openProject(project, false);

    // At once: what is missing is named from the files there are; nothing is decoded yet.
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("sample gone — left empty: gone.wav"));
    EXPECT_EQ(window.players()[0].sample, nullptr);
    EXPECT_TRUE(window.players()[0].sampleAwaited);
    EXPECT_EQ(window.strip(0).sampleName(), "sliced") << "a strip whose sample is on its way names it";
    EXPECT_TRUE(window.players()[2].samplePath.isEmpty());

    // A save meanwhile keeps the paths the players wait for.
    const auto again = appData.home().getChildFile("again.corvel");
    bool saved = false;
    window.saveProject(again, [&saved](bool ok) { saved = ok; });
    ASSERT_TRUE(saved);
    corvel::SessionData reread;
    ASSERT_TRUE(corvel::project::load(again, reread, error, nullptr)) << error;
    EXPECT_EQ(reread.players[0].samplePath, session.players[0].samplePath);
    EXPECT_EQ(reread.players[1].samplePath, session.players[1].samplePath);
    EXPECT_EQ(reread.players[3].samplePath, session.players[3].samplePath);
    // Opened again while the first decode is held: what the loader read for the first open is dropped.
    window.openProject(project, false);
    ASSERT_EQ(window.players().sampleLoader().result(session.players[1].samplePath).state,
              corvel::SampleLoader::State::kWaiting);

    // The pad is launched before its sample is in: it runs, silent.
    rig.transport.setPlaying(true);
    window.launchOrStop(1);
    render(400);
    EXPECT_EQ(rig.engine.player(1).runState.load(), corvel::PlayerState::kRunning);
    EXPECT_EQ(peakOf(left, 0), 0.0f);

    // The samples come; the slices still wait for the onsets, which the window does not make.
    gate->letGo(gate->decodes);
    ASSERT_TRUE(
        tickUntil([this] { return ! window.players()[1].sampleAwaited && ! window.players()[3].sampleAwaited; }));
    ASSERT_TRUE(tickUntil([this] { return ! window.players()[0].sampleAwaited; }));
    const auto& slicer = window.players()[0];
    ASSERT_NE(slicer.sample, nullptr);
    EXPECT_EQ(slicer.onsets, nullptr);
    EXPECT_TRUE(slicer.onsetsAwaited);
    EXPECT_TRUE(slicer.slicePoints.empty());
    ASSERT_NE(window.players()[1].sample, nullptr);

    // The file that is no audio: left empty once the loader knows, with the decoder's reason,
    // beside the missing one the line still names.
    const auto reason = window.players().sampleLoader().result(session.players[3].samplePath).failure;
    ASSERT_TRUE(reason.contains("notes.wav")) << reason;
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("sample gone — left empty: gone.wav; ") + reason);
    EXPECT_TRUE(corvel::diagnostics::logFile().loadFileAsString().contains("project: " + reason));
    EXPECT_EQ(window.players()[3].sample, nullptr);
    EXPECT_TRUE(window.players()[3].samplePath.isEmpty());
    EXPECT_FALSE(window.projects().hasUnsavedChanges()) << "left out as a missing file is: the project is as opened";

    // The pad launched early sounds as if its sample had been there: its beats on the bar's.
    const size_t before = left.size();
    render(400);
    ASSERT_GT(peakOf(left, before), 0.05f);
    const auto heard = beatsIn(left, before);
    ASSERT_GE(heard.size(), 3u);
    for (const size_t at : heard) // the transport began at frame 0; a beat is 24000 frames
        EXPECT_LT(at % 24000, 600u) << "a beat heard at frame " << at << ", late by the master chain at most";

    gate->letGo(gate->analyses);
    ASSERT_TRUE(settleLoads());
    ASSERT_NE(slicer.onsets, nullptr);
    const auto fromLoader = window.players().sampleLoader().result(session.players[0].samplePath);
    const auto* onsets = std::any_cast<corvel::library::OnsetMapPtr>(&fromLoader.analysis);
    ASSERT_NE(onsets, nullptr);
    EXPECT_EQ(slicer.onsets, *onsets);
    EXPECT_FALSE(slicer.slicePoints.empty()) << "sliced at its transients";
    const std::lock_guard<std::mutex> hold(gate->lock);
    EXPECT_FALSE(gate->onWindow) << "a decode or an analysis ran on the window's thread";
}

// A sample that stands there but is no sound file is not "gone": once the loader has looked, the
// line says what it is instead.
TEST_F(ProjectOpen, ASampleThatIsAFolderOrAnEmptyFileSaysWhatItIs)
{
    const auto folder = samples().getChildFile("kit.wav");
    ASSERT_TRUE(folder.createDirectory());
    const auto empty = samples().getChildFile("silence.wav");
    ASSERT_TRUE(empty.replaceWithText({}));
    auto session = window.snapshotSession();
    session.players[0].samplePath = folder.getFullPathName().toStdString();
    session.players[1].samplePath = empty.getFullPathName().toStdString();
    session.players[2].samplePath = samples().getChildFile("gone.wav").getFullPathName().toStdString();
    const auto project = appData.home().getChildFile("odd samples.corvel");
    juce::String error;
    ASSERT_TRUE(corvel::project::save(project, session, error, nullptr)) << error;

    window.openProject(project, false);
    ASSERT_TRUE(settleLoads());
    const auto status = window.statusText();
    EXPECT_TRUE(status.startsWith(juce::String::fromUTF8("sample gone — left empty: gone.wav; "))) << status;
    EXPECT_TRUE(status.contains("kit.wav\" is a folder")) << status;
    EXPECT_TRUE(status.contains("silence.wav\" is empty")) << status;
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(window.players()[p].sample, nullptr) << p;
}

// A build by name asked while a project's samples are still coming lands over them (it came
// after the open), but not over a sample the musician put on a strip while its picks decoded.
TEST_F(ProjectOpen, ABuildByNameWhileTheProjectLoadsLandsOverItButNotOverTheMusiciansOwnPick)
{
    const int instruments[8] = { 0, 3, 5, 9, 11, 13, 14, 16 }; // one of each family
    for (int f = 0; f < 8; ++f)
        taggedWav("pick" + juce::String(f), instruments[f], 1, "C");
    auto session = window.snapshotSession();
    session.players[1].samplePath = beats("project").getFullPathName().toStdString();
    const auto project = appData.home().getChildFile("song.corvel");
    juce::String error;
    ASSERT_TRUE(corvel::project::save(project, session, error, nullptr)) << error;
    window.players().sampleLoader().setDecode(LoadGate::decode(gate));
    window.openProject(project, false);

    for (auto& slot : window.createSettings().slots)
    {
        slot.on = true;
        slot.mode = corvel::ui::CreateMode::Ai;
    }
    corvel::library::SheetHead plan;
    plan.target.bpm = 120;
    window.buildByName(plan, {});
    const auto mine = wav("mine");
    window.loadSample(0, mine); // decoded here: the musician's own, while the picks wait
    gate->letGo(gate->decodes);
    gate->letGo(gate->analyses);
    // Every decode ends before the next tick, which takes the project's sample in first.
    auto& loader = window.players().sampleLoader();
    const auto decoded = [&] {
        for (const auto& row : window.tagLibrary().index().rows)
            if (loader.state(row.path) == corvel::SampleLoader::State::kWaiting)
                return false;
        return loader.state(session.players[1].samplePath) == corvel::SampleLoader::State::kLoaded;
    };
    ASSERT_TRUE(corvel::test::waitUntil(decoded));
    ASSERT_TRUE(settleLoads());

    EXPECT_EQ(window.players()[0].samplePath, mine.getFullPathName());
    EXPECT_TRUE(window.players()[1].samplePath.endsWith("pick1.wav")) << window.players()[1].samplePath;
    for (int k = 2; k < 8; ++k)
        EXPECT_TRUE(window.players()[k].samplePath.endsWith("pick" + juce::String(k) + ".wav")) << k;
    EXPECT_EQ(window.statusText(), juce::String::fromUTF8("7 of 8 at 120 — no model, name parser only"));
}
} // namespace
