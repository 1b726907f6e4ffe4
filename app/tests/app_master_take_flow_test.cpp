// What happens to a finished take on the message thread: reported, queued for the save dialog,
// saved as WAV or MP3 with the status line and the log telling the musician.

#include "AudioTestEnv.h"
#include "MasterTakeFlow.h"
#include "TempAppData.h"
#include "TestWav.h"

#include "corvel/app/Diagnostics.h"
#include "corvel/app/GeneralSettings.h"
#include "corvel/audio/Mp3Encoder.h"

#include <gtest/gtest.h>

namespace
{
using Tone = MasterTakeFlow::Tone;

struct QuietRig : public corvel::Rig
{
    juce::String statusText() const override { return "no audio device"; }
};

class TakeFlow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File::createTempFile("corvel-flow");
        ASSERT_TRUE(folder.createDirectory());
        flow.showStatus = [this](const juce::String& text, Tone tone) { shown.push_back({ text, tone }); };
    }
    void TearDown() override { folder.deleteRecursively(); }

    corvel::Rig::MasterTake recorded(const juce::String& name, double seconds = 0.2)
    {
        corvel::Rig::MasterTake take;
        take.file = folder.getChildFile(name);
        take.seconds = seconds;
        EXPECT_TRUE(corvel::test::writeSineWav(take.file, 48000, 2, (int) (seconds * 48000)));
        return take;
    }

    bool waitForStatus(const juce::String& text)
    {
        for (int i = 0; i < 200; ++i)
        {
            if (! shown.empty() && shown.back().first == text)
                return true;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        return false;
    }

    corvel::test::TempAppData appData;
    juce::File folder;
    QuietRig rig;
    MasterTakeFlow flow{ rig };
    std::vector<std::pair<juce::String, Tone>> shown;
};

TEST_F(TakeFlow, ATakeWithoutAudioIsReportedAndItsFileDeleted)
{
    auto silent = recorded("silent.wav");
    silent.seconds = 0.0;
    const auto inTheWay = folder.getChildFile("a folder.wav");
    ASSERT_TRUE(inTheWay.createDirectory());
    corvel::Rig::MasterTake none, aFolder;
    aFolder.file = inTheWay;
    aFolder.seconds = 1.0;

    for (const auto& take : { none, silent, aFolder })
    {
        shown.clear();
        flow.takeFinished(take);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].first, "nothing was recorded");
        EXPECT_EQ(shown[0].second, Tone::warning);
    }
    EXPECT_FALSE(silent.file.exists());
    EXPECT_TRUE(inTheWay.isDirectory());
    EXPECT_TRUE(flow.pending().empty());
    EXPECT_FALSE(corvel::diagnostics::readAll().contains("bounce: take"));
}

TEST_F(TakeFlow, SavesAsWavOrMp3AndSaysSo)
{
    const auto wavTarget = folder.getChildFile("out").getChildFile("Live Set 2026-03-01 2130.wav");
    ASSERT_TRUE(wavTarget.getParentDirectory().createDirectory());
    const auto take = recorded("Corvel master 1.wav");
    flow.saveMasterTake(take, wavTarget, false);
    EXPECT_TRUE(wavTarget.existsAsFile());
    EXPECT_FALSE(take.file.exists());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().first, "saved Live Set 2026-03-01 2130.wav");
    EXPECT_EQ(shown.back().second, Tone::ok);
    EXPECT_TRUE(corvel::diagnostics::readAll().contains("bounce: saved Live Set 2026-03-01 2130.wav\n"));

    if (! corvel::isMp3Available())
        GTEST_SKIP() << "needs libmp3lame0";
    const auto mp3Take = recorded("Corvel master 2.wav");
    const auto mp3Target = wavTarget.withFileExtension("mp3");
    flow.saveMasterTake(mp3Take, mp3Target, true);
    EXPECT_EQ(shown.back().first, "saving Live Set 2026-03-01 2130.mp3 ...");
    ASSERT_TRUE(waitForStatus("saved Live Set 2026-03-01 2130.mp3"));
    EXPECT_TRUE(mp3Target.existsAsFile());
    EXPECT_FALSE(mp3Take.file.exists());
}

TEST_F(TakeFlow, TakesWaitForTheDialogOneAtATime)
{
    if (! corvel::test::displayIsAvailable())
        GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
    auto first = recorded("Corvel master 1.wav"), second = recorded("Corvel master 2.wav");
    first.reason = "the audio device changed";
    flow.takeFinished(first);
    flow.takeFinished(second);
    EXPECT_TRUE(flow.dialogOpen());
    ASSERT_EQ(flow.pending().size(), 2u);
    EXPECT_TRUE(corvel::diagnostics::readAll().contains("bounce: take 0.20 s, dropped 0.0 ms, stopped: the audio device changed\n"));

    // A name with another extension takes the format the dialog offered.
    const auto chosen = folder.getChildFile("kept.txt");
    flow.dialogAnswered(chosen, false);
    EXPECT_TRUE(folder.getChildFile("kept.wav").existsAsFile());
    EXPECT_FALSE(first.file.exists());
    EXPECT_EQ(corvel::GeneralSettings::get().bounceFolder, folder.getFullPathName());
    // The second take's dialog is open now.
    ASSERT_EQ(flow.pending().size(), 1u);
    EXPECT_EQ(flow.pending().front().file, second.file);
    EXPECT_TRUE(flow.dialogOpen());
}
} // namespace
