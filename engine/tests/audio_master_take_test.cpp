// Master takes block by block: the tests play the audio thread and the writer by hand, and
// read the WAV files back with sox.

#include "TempAppData.h"
#include "ToolRun.h"
#include "WaitUntil.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/rig/MasterTakeRecorder.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
using corvel::MasterTakeRecorder;
using corvel::Rig;

const juce::String kDot = " " + juce::String::fromUTF8("·") + " ";

class TestRig : public Rig
{
public:
    juce::String statusText() const override { return "test rig"; }
};

struct Frame
{
    double left, right;
};

/** Every frame of a WAV as sox reads it. */
std::vector<Frame> soxFrames(const juce::File& wav)
{
    std::vector<Frame> frames;
    juce::StringArray lines;
    lines.addLines(corvel::test::runTool({ "sox", wav.getFullPathName(), "-t", "dat", "-" }));
    for (const auto& line : lines)
    {
        if (line.startsWith(";") || line.trim().isEmpty())
            continue;
        juce::StringArray fields;
        fields.addTokens(line.trim(), " \t", "");
        fields.removeEmptyStrings();
        if (fields.size() >= 3)
            frames.push_back({ fields[1].getDoubleValue(), fields[2].getDoubleValue() });
    }
    return frames;
}

/** A stream on a disk that fills up at `limit` bytes: rewriting what is there still works. */
class FillingStream : public juce::OutputStream
{
public:
    FillingStream(std::unique_ptr<juce::OutputStream> stream, size_t bytes) : inner(std::move(stream)), limit(bytes) {}
    void flush() override { inner->flush(); }
    bool setPosition(juce::int64 position) override { return inner->setPosition(position); }
    juce::int64 getPosition() override { return inner->getPosition(); }
    bool write(const void* data, size_t bytes) override
    {
        if ((size_t) inner->getPosition() + bytes > limit)
            return false;
        return inner->write(data, bytes);
    }

private:
    std::unique_ptr<juce::OutputStream> inner;
    size_t limit;
};

class MasterTake : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! corvel::test::toolExists("sox"))
            GTEST_SKIP() << "needs sox";
        folder = juce::File::createTempFile("corvel-takes");
        ASSERT_TRUE(folder.createDirectory());
        rig.onMasterTake = [this](Rig::MasterTake take) { delivered.push_back(take); };
    }
    void TearDown() override
    {
        recorder.reset();
        folder.deleteRecursively();
    }

    MasterTakeRecorder& make(MasterTakeRecorder::Options options = {})
    {
        options.runWriterThread = false;
        options.folder = folder;
        options.clock = [this] { return clockMs; };
        recorder = std::make_unique<MasterTakeRecorder>(rig, std::move(options));
        return *recorder;
    }

    /** `count` rendered blocks, as the host's callback hands them over. */
    void blocks(int count, int frames, float left = 0.5f, float right = -0.25f)
    {
        std::vector<float> l((size_t) frames, left), r((size_t) frames, right);
        for (int i = 0; i < count; ++i)
        {
            recorder->captureBlock(l.data(), r.data(), recorder->isRecording() ? frames : 0);
            ++rig.blocksRendered;
        }
    }

    /** Stop, the block that ends the take, and the writer's pass that finishes the file. */
    Rig::MasterTake stopAndCollect()
    {
        recorder->stop();
        blocks(1, 64);
        recorder->service();
        return collect();
    }

    /** The take delivered on the message thread, once it is there; one, and no more after it. */
    Rig::MasterTake collect()
    {
        corvel::test::pumpUntil([this] { return ! delivered.empty(); });
        corvel::test::drainMessages();
        EXPECT_EQ(delivered.size(), 1u);
        auto take = delivered.empty() ? Rig::MasterTake{} : delivered.front();
        delivered.clear();
        return take;
    }

    corvel::test::TempAppData appData;
    juce::File folder;
    TestRig rig;
    std::vector<Rig::MasterTake> delivered;
    juce::uint32 clockMs = 5000;
    std::unique_ptr<MasterTakeRecorder> recorder;
};

TEST_F(MasterTake, WritesA24BitStereoWavWithFadedEnds)
{
    auto& take = make();
    ASSERT_TRUE(take.start(48000.0));
    EXPECT_TRUE(take.isRecording());
    for (int i = 0; i < 10; ++i)
    {
        blocks(10, 256);
        take.service();
    }
    EXPECT_NEAR(take.takeSeconds(), 25600 / 48000.0, 1e-9);
    const auto result = stopAndCollect();
    EXPECT_EQ(take.state(), MasterTakeRecorder::kIdle);

    ASSERT_TRUE(result.file.existsAsFile());
    EXPECT_EQ(result.file.getParentDirectory(), folder);
    EXPECT_TRUE(result.file.getFileName().startsWith("Corvel master "));
    EXPECT_NEAR(result.seconds, 25600 / 48000.0, 1e-12);
    EXPECT_EQ(result.droppedMs, 0.0);
    EXPECT_EQ(result.reason, "");

    const auto path = result.file.getFullPathName();
    EXPECT_EQ(corvel::test::runTool({ "sox", "--i", "-r", path }).trim(), "48000");
    EXPECT_EQ(corvel::test::runTool({ "sox", "--i", "-c", path }).trim(), "2");
    EXPECT_EQ(corvel::test::runTool({ "sox", "--i", "-b", path }).trim(), "24");
    const auto frames = soxFrames(result.file);
    ASSERT_EQ(frames.size(), 25600u);

    // 5 ms fades: 240 frames at 48 kHz, the first and the last frame silent.
    const struct
    {
        size_t frame;
        double gain;
    } points[] = { { 0, 0.0 },     { 120, 0.5 },         { 239, 239 / 240.0 },         { 240, 1.0 },
                   { 12800, 1.0 }, { 25600 - 241, 1.0 }, { 25600 - 240, 239 / 240.0 }, { 25600 - 121, 0.5 },
                   { 25599, 0.0 } };
    for (const auto& p : points)
    {
        EXPECT_NEAR(frames[p.frame].left, 0.5 * p.gain, 1e-5) << p.frame;
        EXPECT_NEAR(frames[p.frame].right, -0.25 * p.gain, 1e-5) << p.frame;
    }

    const auto log = corvel::diagnostics::readAll();
    EXPECT_TRUE(log.contains("master record: started" + kDot + "48000 Hz" + kDot + path)) << log;
    EXPECT_TRUE(log.contains("master record: 0.53 s" + kDot + "dropped 0.0 ms" + kDot + path + "\n")) << log;
}

TEST_F(MasterTake, ATakeShorterThanTheFadeIsAttenuatedThroughout)
{
    auto& take = make();
    ASSERT_TRUE(take.start(48000.0));
    blocks(1, 100, 1.0f, 1.0f);
    const auto frames = soxFrames(stopAndCollect().file);
    ASSERT_EQ(frames.size(), 100u);
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const double gain = (double) i / 240.0 * (double) (100 - i - 1) / 240.0;
        EXPECT_NEAR(frames[i].left, gain, 1e-5) << i;
        EXPECT_LT(frames[i].left, 0.5);
    }
    EXPECT_EQ(frames.back().left, 0.0);
}

TEST_F(MasterTake, ATakeStoppedBeforeAnyBlockLeavesNoFile)
{
    auto& take = make();
    ASSERT_TRUE(take.start(44100.0));
    const auto result = stopAndCollect();
    EXPECT_EQ(result.file, juce::File());
    EXPECT_EQ(result.seconds, 0.0);
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE(corvel::diagnostics::readAll().contains("master record: 0.00 s" + kDot + "dropped 0.0 ms" + kDot
                                                        + folder.getFullPathName() + "/Corvel master "));
}

TEST_F(MasterTake, AFullRingDropsWholeBlocksAndCountsThem)
{
    auto& take = make();
    ASSERT_TRUE(take.start(48000.0));
    // 300 does not divide the ring: 873 blocks fit, the 874th finds 244 frames free and is dropped.
    blocks(880, 300);
    EXPECT_NEAR(take.takeSeconds(), 880 * 300 / 48000.0, 1e-9);
    take.service(); // the writer catches up and the take goes on
    blocks(10, 300);
    // A block that cannot be captured (no buffers) is dropped as well.
    take.captureBlock(nullptr, nullptr, 300);

    const auto result = stopAndCollect();
    EXPECT_NEAR(result.droppedMs, 8 * 300 * 1000.0 / 48000.0, 1e-9);
    EXPECT_NEAR(result.seconds, (873 + 10) * 300 / 48000.0, 1e-12);
    EXPECT_EQ(corvel::test::runTool({ "sox", "--i", "-s", result.file.getFullPathName() }).trim(),
              juce::String((873 + 10) * 300));
    EXPECT_TRUE(corvel::diagnostics::readAll().contains(kDot + "dropped 50.0 ms" + kDot));
}

TEST_F(MasterTake, AStopWithoutFurtherBlocksEndsAfterTheTimeOut)
{
    auto& take = make();
    ASSERT_TRUE(take.start(48000.0));
    blocks(4, 256);
    take.stop();
    clockMs += 1000;
    take.service();
    EXPECT_EQ(take.state(), MasterTakeRecorder::kEnding);
    clockMs += 1001;
    take.service();
    EXPECT_EQ(take.state(), MasterTakeRecorder::kIdle);
    const auto result = collect();
    EXPECT_NEAR(result.seconds, 1024 / 48000.0, 1e-12);
    EXPECT_EQ(result.reason, "");
}

TEST_F(MasterTake, EndingForAReasonKeepsItOnlyWhenTheMusicianHadNotStopped)
{
    struct Case
    {
        bool stopFirst;
        const char* expected;
    } cases[] = { { false, "the audio device failed: gone" }, { true, "" } };
    auto& take = make();
    for (const auto& c : cases)
    {
        ASSERT_TRUE(take.start(48000.0));
        blocks(2, 256);
        if (c.stopFirst)
        {
            take.stop();
            take.stop(); // twice changes nothing
        }
        take.endTake("the audio device failed: gone");
        EXPECT_EQ(take.state(), MasterTakeRecorder::kEnded);
        take.service();
        EXPECT_EQ(collect().reason, c.expected);
    }
    take.endTake("the audio device changed"); // idle: nothing happens
    take.stop();
    EXPECT_EQ(take.state(), MasterTakeRecorder::kIdle);
}

TEST_F(MasterTake, StartWaitsForAnEndingTakeAndRefusesARunningOne)
{
    auto& take = make();
    ASSERT_TRUE(take.start(48000.0));
    blocks(2, 256);
    const auto t0 = juce::Time::getMillisecondCounter();
    EXPECT_FALSE(take.start(48000.0));
    EXPECT_GE(juce::Time::getMillisecondCounter() - t0, 90u);
    EXPECT_TRUE(take.isRecording());

    // Ended but not yet drained: the old take is finished and delivered, then the new one starts,
    // in the same second, under a name of its own.
    take.endTake("the audio device changed");
    ASSERT_TRUE(take.start(48000.0));
    const auto first = collect();
    EXPECT_EQ(first.reason, "the audio device changed");
    blocks(2, 256);
    const auto second = stopAndCollect();
    ASSERT_TRUE(first.file.existsAsFile());
    ASSERT_TRUE(second.file.existsAsFile());
    EXPECT_NE(first.file, second.file);
}

TEST_F(MasterTake, TakesInOneSecondGetFreeNames)
{
    const auto when = juce::Time(2026, 2, 1, 21, 30, 5);
    const auto a = MasterTakeRecorder::freeTakeFile(folder, when);
    EXPECT_EQ(a.getFileName(), "Corvel master 2026-03-01 21-30-05.wav");
    ASSERT_TRUE(a.create());
    const auto b = MasterTakeRecorder::freeTakeFile(folder, when);
    EXPECT_NE(b, a);
    EXPECT_TRUE(b.getFileName().startsWith("Corvel master 2026-03-01 21-30-05"));
}

TEST_F(MasterTake, AFailingDiskEndsTheTakeAndKeepsWhatWasWritten)
{
    MasterTakeRecorder::Options options;
    options.openStream = [](const juce::File& file) -> std::unique_ptr<juce::OutputStream> {
        auto inner = std::make_unique<juce::FileOutputStream>(file);
        // The header and 8192 frames of 6 bytes fit; the next write does not.
        return std::make_unique<FillingStream>(std::move(inner), 200 + 8192 * 6);
    };
    auto& take = make(std::move(options));
    ASSERT_TRUE(take.start(48000.0));
    blocks(64, 256); // 16384 frames
    take.service();
    EXPECT_FALSE(take.isRecording());
    EXPECT_EQ(take.state(), MasterTakeRecorder::kIdle);

    const auto result = collect();
    EXPECT_EQ(result.reason, "writing the recording failed");
    EXPECT_NEAR(result.seconds, 8192 / 48000.0, 1e-12);
    EXPECT_NEAR(result.droppedMs, (16384 - 8192) * 1000.0 / 48000.0, 1e-9);
    ASSERT_TRUE(result.file.existsAsFile());
    EXPECT_EQ(corvel::test::runTool({ "sox", "--i", "-s", result.file.getFullPathName() }).trim(), "8192");
}

TEST_F(MasterTake, TheHeaderFollowsTheTakeWhileItRecords)
{
    auto& take = make();
    ASSERT_TRUE(take.start(48000.0));
    // The frames a player finds in the file as it stands, as after a kill (0 when it finds none:
    // the file may not even hold its first header yet).
    const auto framesReadable = [this]() -> juce::int64 {
        const auto files = folder.findChildFiles(juce::File::findFiles, false, "*.wav");
        const auto copy = folder.getChildFile("copy").withFileExtension("wav");
        if (files.size() != 1 || ! files[0].copyFileTo(copy))
            return -1;
        const auto frames
            = corvel::test::runTool({ "sox", "--i", "-s", copy.getFullPathName() }).trim().getLargeIntValue();
        copy.deleteFile();
        return frames;
    };
    const struct
    {
        juce::uint32 advanceMs;
        juce::int64 frames;
    } passes[] = { { 0, 0 },
                   { MasterTakeRecorder::kHeaderIntervalMs - 1, 0 },
                   { 1, 7440 }, // 7680 captured, the newest fade's 240 held back
                   { MasterTakeRecorder::kHeaderIntervalMs, 10000 } };
    for (const auto& pass : passes)
    {
        blocks(10, 256);
        clockMs += pass.advanceMs;
        take.service();
        EXPECT_EQ(framesReadable(), pass.frames) << clockMs;
    }
    EXPECT_DOUBLE_EQ(stopAndCollect().seconds, 10240 / 48000.0);
}

TEST_F(MasterTake, ShutdownWhileRecordingFinishesTheFileAndDeliversNothing)
{
    auto& take = make();
    ASSERT_TRUE(take.start(48000.0));
    blocks(20, 256);
    recorder.reset();
    ASSERT_TRUE(corvel::test::drainMessages());
    EXPECT_TRUE(delivered.empty());
    const auto files = folder.findChildFiles(juce::File::findFiles, false, "*.wav");
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(corvel::test::runTool({ "sox", "--i", "-s", files[0].getFullPathName() }).trim(), "5120");
}
} // namespace
