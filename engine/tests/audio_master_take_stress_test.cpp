// The take ring under real threads: an audio thread feeding blocks, the writer thread draining
// them, the message thread stopping the take and reading its length. Run under
// ThreadSanitizer too.

#include "TempAppData.h"
#include "WaitUntil.h"

#include "corvel/rig/MasterTakeRecorder.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
class TestRig : public corvel::Rig
{
public:
    juce::String statusText() const override { return "test rig"; }
};

float pattern(std::int64_t frame) { return (float) (frame % 4096) / 4096.0f - 0.5f; }

TEST(MasterTakeThreads, EveryCapturedFrameReachesTheFileInOrder)
{
    corvel::test::TempAppData appData;
    const auto folder = juce::File::createTempFile("corvel-take-stress");
    ASSERT_TRUE(folder.createDirectory());

    TestRig rig;
    std::vector<corvel::Rig::MasterTake> delivered;
    rig.onMasterTake = [&](corvel::Rig::MasterTake take) { delivered.push_back(take); };
    corvel::MasterTakeRecorder::Options options;
    options.folder = folder;
    auto recorder = std::make_unique<corvel::MasterTakeRecorder>(rig, options);
    ASSERT_TRUE(recorder->start(48000.0));

    constexpr int kBlock = 256;
    std::atomic<int> blocksDone{ 0 };
    std::atomic<bool> quit{ false };
    std::thread audio([&] {
        std::vector<float> left(kBlock), right(kBlock);
        std::int64_t frame = 0;
        while (! quit.load())
        {
            const bool recording = recorder->isRecording();
            for (int i = 0; i < kBlock; ++i)
            {
                left[(size_t) i] = pattern(frame + i);
                right[(size_t) i] = -pattern(frame + i);
            }
            recorder->captureBlock(left.data(), right.data(), recording ? kBlock : 0);
            if (recording)
                frame += kBlock;
            ++rig.blocksRendered;
            ++blocksDone;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });

    double lastSeconds = 0.0;
    while (blocksDone.load() < 1000)
    {
        const double seconds = recorder->takeSeconds();
        EXPECT_GE(seconds, lastSeconds);
        lastSeconds = seconds;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    recorder->stop();
    corvel::test::pumpUntil([&] { return ! delivered.empty(); });
    quit = true;
    audio.join();

    ASSERT_EQ(delivered.size(), 1u);
    const auto take = delivered.front();
    EXPECT_EQ(take.droppedMs, 0.0);
    EXPECT_EQ(take.reason, "");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(new juce::FileInputStream(take.file), true));
    ASSERT_NE(reader, nullptr);
    const auto frames = (int) reader->lengthInSamples;
    EXPECT_GE(frames, 1000 * kBlock * 9 / 10);
    EXPECT_EQ(frames % kBlock, 0);
    EXPECT_NEAR(take.seconds, frames / 48000.0, 1e-9);
    juce::AudioBuffer<float> audioRead(2, frames);
    reader->read(&audioRead, 0, frames, 0, true, true);
    int wrong = 0;
    for (int i = 240; i < frames - 240; ++i)
        if (std::abs(audioRead.getSample(0, i) - pattern(i)) > 1e-6f
            || std::abs(audioRead.getSample(1, i) + pattern(i)) > 1e-6f)
            ++wrong;
    EXPECT_EQ(wrong, 0);

    recorder.reset();
    folder.deleteRecursively();
}
} // namespace
