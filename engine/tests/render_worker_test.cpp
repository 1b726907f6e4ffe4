#include "TempFolder.h"
#include "TestWav.h"
#include "ToolRun.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/render/RenderKind.h"
#include "corvel/render/RenderWorker.h"

#include <gtest/gtest.h>

#include <cmath>

using corvel::SampleData;
using corvel::SamplePtr;
using corvel::SessionData;
using corvel::ui::RenderJob;
using corvel::ui::RenderWorker;
namespace RenderKind = corvel::ui::RenderKind;

namespace
{
constexpr double kRate = 48000.0;
// Two bars at 124 BPM and 48 kHz.
const int64_t kTwoBars = std::llrint(2.0 * 4.0 * 60.0 / 124.0 * kRate);

/** 124 BPM; player 2 loops two bars of its sample, player 4 has a four-bar roll. */
SessionData session(float volume = 0.5f)
{
    SessionData s;
    s.bpm = 124.0;
    s.players.resize(24);
    auto& loop = s.players[2];
    loop.mode = corvel::kLoop;
    loop.sampleBpm = 124.0f;
    loop.loopLengthBarsX100 = 200;
    loop.pitchMode = true;
    loop.volume = volume;
    s.players[4].notes = { { 0.0, 1.0, 0, 1.0f }, { 15.0, 1.0, 2, 0.8f } };
    return s;
}

/** A full-scale 100 Hz square wave. */
SamplePtr fullScale(int frames)
{
    std::vector<float> wave((size_t) frames);
    for (int i = 0; i < frames; ++i)
        wave[(size_t) i] = (i / 240) % 2 == 0 ? 1.0f : -1.0f;
    return std::make_shared<const SampleData>("kick", "/samples/kick.wav", wave, wave, (float) kRate);
}

juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes;
}

class RenderWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = corvel::test::makeTempFolder("corvel-render-worker");
        samples = root.getChildFile("samples");
        out = root.getChildFile("out");
        samples.createDirectory();
        out.createDirectory();
        kickFile = samples.getChildFile("kick.wav");
        ASSERT_TRUE(corvel::test::writeSineWav(kickFile, kRate, 2, (int) kTwoBars));
        kick = SampleData::load(kickFile);
        ASSERT_NE(kick, nullptr);
    }
    void TearDown() override { root.deleteRecursively(); }

    /** Runs the jobs to their end on a worker of its own. */
    std::unique_ptr<RenderWorker> run(std::vector<RenderJob> jobs, SessionData s = session(),
                                      std::function<void(RenderWorker&, int)> onJob = {})
    {
        auto worker = std::make_unique<RenderWorker>(std::move(s), std::move(jobs), out, kRate);
        if (onJob)
            worker->onJobStarting = [w = worker.get(), onJob](int i) { onJob(*w, i); };
        worker->startThread();
        EXPECT_TRUE(worker->waitForThreadToExit(60000));
        EXPECT_TRUE(worker->isFinished());
        return worker;
    }

    RenderJob bounceJob(const juce::String& name = "kick.wav") const
    {
        return { 2, RenderKind::Audio, kick, kickFile, name };
    }
    RenderJob copyJob(const juce::File& source, const juce::String& name = "kick.wav") const
    {
        return { 2, RenderKind::Copies, nullptr, source, name };
    }

    juce::File root, samples, out, kickFile;
    SamplePtr kick;
};
} // namespace

TEST_F(RenderWorkerTest, BouncesCopiesAndMidiGetTheirNamesWithoutOverwriting)
{
    // A dot in a folder's name is no extension.
    const auto dotted = root.getChildFile("my.samples").getChildFile("snare");
    ASSERT_TRUE(dotted.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE(kickFile.copyFileTo(dotted));
    const auto worker = run({ bounceJob(),
                              bounceJob(),
                              copyJob(kickFile),
                              { 4, RenderKind::Midi, nullptr, {}, "" },
                              bounceJob("sn:are?.wav"),
                              copyJob(kickFile, "hat (7).wav"),
                              copyJob(kickFile, "hat (7).wav"),
                              copyJob(dotted, "snare") });
    EXPECT_EQ(worker->status(), "8 files written");
    const juce::StringArray names{ "03 kick 124bpm 2bar.wav",
                                   "03 kick 124bpm 2bar (2).wav",
                                   "03 kick.wav",
                                   "05  124bpm 4bar.mid",
                                   "03 snare 124bpm 2bar.wav",
                                   "03 hat (7).wav",
                                   "03 hat (8).wav",
                                   "03 snare" };
    const auto written = worker->written();
    ASSERT_EQ(written.size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(written[i], out.getChildFile(names[i]).getFullPathName());
    // Nothing else in the folder: the temporary siblings are gone.
    EXPECT_EQ(out.findChildFiles(juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 8);

    EXPECT_TRUE(bytesOf(out.getChildFile("03 kick.wav")) == bytesOf(kickFile));

    if (! corvel::test::toolExists("soxi"))
        GTEST_SKIP() << "needs soxi";
    for (const char* name : { "03 kick 124bpm 2bar.wav", "03 kick 124bpm 2bar (2).wav" })
    {
        const auto path = out.getChildFile(name).getFullPathName();
        EXPECT_EQ(corvel::test::runTool({ "soxi", "-b", path }).trim(), "24") << name;
        EXPECT_EQ(corvel::test::runTool({ "soxi", "-c", path }).trim(), "2") << name;
        EXPECT_EQ(corvel::test::runTool({ "soxi", "-r", path }).trim(), "48000") << name;
        EXPECT_EQ(corvel::test::runTool({ "soxi", "-s", path }).trim(), juce::String(kTwoBars)) << name;
    }
}

TEST_F(RenderWorkerTest, FinalStatusCountsFailuresClipsAndStops)
{
    const auto louder = fullScale((int) kTwoBars);
    const auto clipped = run({ { 2, RenderKind::Audio, louder, {}, "kick" } }, session(1.0f));
    EXPECT_EQ(clipped->status(),
              juce::String::fromUTF8("1 file written  ⚠ clipped: 03 (turn the channel fader down and "
                                     "render again)"));

    const auto gone = run({ copyJob(kickFile), copyJob(samples.getChildFile("gone.wav")), copyJob(kickFile) });
    EXPECT_EQ(gone->status(), juce::String::fromUTF8("2 written · kick.wav: the file is gone"));
    EXPECT_EQ(gone->written().size(), 2);

    const auto stopped = run(
        { copyJob(kickFile), { 4, RenderKind::Midi, nullptr, {}, "" }, { 2, RenderKind::Audio, louder, {}, "kick" } },
        session(1.0f), [](RenderWorker& w, int job) {
            if (job == 2)
                w.signalThreadShouldExit(); // during the last job, which still finishes
        });
    EXPECT_EQ(stopped->status(), "stopped after 3 of 3");
    EXPECT_EQ(stopped->jobsDone(), 3);
}

TEST_F(RenderWorkerTest, FileSuffixRoundsTheTempoAndTrimsTheBars)
{
    struct Case
    {
        double bpm, bars;
        const char* text;
    };
    for (const Case c :
         { Case{ 92.5, 2.0, "x 92bpm 2bar" }, Case{ 93.5, 2.0, "x 94bpm 2bar" }, Case{ 124.0, 1.5, "x 124bpm 1.5bar" },
           Case{ 124.0, 0.25, "x 124bpm 0.25bar" }, Case{ 124.0, 10.0, "x 124bpm 10bar" } })
    {
        SessionData s;
        s.bpm = c.bpm;
        const RenderWorker worker(s, {}, out, kRate);
        EXPECT_EQ(worker.fileSuffix("x", c.bars), c.text);
    }
}

TEST_F(RenderWorkerTest, DestroyingAWorkerAbortsItsBounceAndWritesNothing)
{
    {
        std::vector<RenderJob> jobs(3, bounceJob());
        RenderWorker worker(session(), std::move(jobs), out, kRate);
        std::atomic<bool> started{ false };
        worker.onJobStarting = [&](int) { started.store(true); };
        worker.startThread();
        while (! started.load())
            juce::Thread::yield();
    } // the destructor aborts the bounce in hand and waits for the thread
    EXPECT_EQ(out.findChildFiles(juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no).size(), 0);
}

TEST(RenderWav, FailuresNameTheFile)
{
    juce::String error;
    EXPECT_FALSE(corvel::ui::writeRenderWav(juce::File("/tmp/x.wav"), {}, {}, kRate, error));
    EXPECT_EQ(error, "nothing to write");
    EXPECT_FALSE(
        corvel::ui::writeRenderWav(juce::File("/proc/no such folder/y.wav"), { 0.1f }, { 0.1f }, kRate, error));
    EXPECT_EQ(error, "could not open y.wav");
}
