// Master takes of the host on a real device: the JACK dummy server that tools/test.sh starts.
// The WAV files are read back with sox.

#include "AudioTestEnv.h"
#include "JackClientTurn.h"
#include "TempAppData.h"
#include "TempFolder.h"
#include "ToolRun.h"
#include "WaitUntil.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/rig/AudioHost.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
using corvel::AudioHost;
using corvel::Rig;

const juce::String kDot = " " + juce::String::fromUTF8("·") + " ";

class HostTakes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("JACK_NO_START_SERVER", "1", 1);
        if (! corvel::test::jackIsRunning())
            GTEST_SKIP() << "no JACK server running";
        if (! corvel::test::toolExists("sox"))
            GTEST_SKIP() << "needs sox";
        // Takes are recorded in the system's temporary folder; each test gets its own.
        temp = corvel::test::makeTempFolder("corvel-host-takes");
        ASSERT_TRUE(temp.isDirectory());
        const char* old = std::getenv("TMPDIR");
        oldTemp = old != nullptr ? old : "";
        hadTemp = old != nullptr;
        setenv("TMPDIR", temp.getFullPathName().toRawUTF8(), 1);

        const corvel::test::JackClientTurn turn;
        host = std::make_unique<AudioHost>();
        ASSERT_EQ(host->openAudioDevice(), "");
        ASSERT_NE(host->deviceManager()->getCurrentAudioDevice(), nullptr);
        ASSERT_TRUE(corvel::test::waitForActiveOutputs(*host->deviceManager(), 2));
        host->onMasterTake = [this](Rig::MasterTake take) { delivered.push_back(take); };
        ASSERT_TRUE(corvel::test::waitUntil([&] { return host->blocksRendered.load() >= 4; }));
    }
    void TearDown() override
    {
        closeHost();
        if (hadTemp)
            setenv("TMPDIR", oldTemp.toRawUTF8(), 1);
        else
            unsetenv("TMPDIR");
        if (temp.getFullPathName().isNotEmpty())
            temp.deleteRecursively();
    }

    void closeHost()
    {
        const corvel::test::JackClientTurn turn;
        host.reset();
    }

    bool waitForTake()
    {
        return corvel::test::pumpUntil([&] { return ! delivered.empty(); });
    }

    /** Waits until the running take holds at least `seconds` of sound. */
    bool recorded(double seconds)
    {
        return corvel::test::waitUntil([&] { return host->takeSeconds() >= seconds; });
    }

    corvel::test::TempAppData appData;
    juce::File temp;
    juce::String oldTemp;
    bool hadTemp = false;
    std::unique_ptr<AudioHost> host;
    std::vector<Rig::MasterTake> delivered;
};

TEST_F(HostTakes, RecordsTheDeviceRateInTheTemporaryFolder)
{
    EXPECT_TRUE(host->canRecordMaster());
    const auto blocksBefore = host->blocksRendered.load();
    ASSERT_TRUE(host->startMasterTake());
    EXPECT_TRUE(host->isRecording());
    ASSERT_TRUE(recorded(0.5));
    host->stopMasterTake();
    ASSERT_TRUE(waitForTake());
    EXPECT_FALSE(host->isRecording());

    const auto take = delivered.front();
    EXPECT_EQ(take.reason, "");
    EXPECT_EQ(take.droppedMs, 0.0);
    EXPECT_GE(take.seconds, 0.5);
    // Counted at the device's rate: no more than the blocks the device played meanwhile.
    EXPECT_LE(take.seconds * 48000.0, double(host->blocksRendered.load() - blocksBefore) * 256.0);
    ASSERT_TRUE(take.file.existsAsFile());
    EXPECT_EQ(take.file.getParentDirectory(), temp);
    const auto path = take.file.getFullPathName();
    EXPECT_EQ(corvel::test::runTool({ "sox", "--i", "-r", path }).trim(), "48000");
    EXPECT_EQ(corvel::test::runTool({ "sox", "--i", "-b", path }).trim(), "24");
    EXPECT_EQ(corvel::test::runTool({ "sox", "--i", "-s", path }).trim().getLargeIntValue(),
              (juce::int64) std::llround(take.seconds * 48000.0));
    EXPECT_TRUE(corvel::diagnostics::readAll().contains("master record: started" + kDot + "48000 Hz" + kDot + path));
}

TEST_F(HostTakes, ADeviceThatGoesOrFailsEndsTheTakeWithItsReason)
{
    ASSERT_TRUE(host->startMasterTake());
    ASSERT_TRUE(recorded(0.1));
    host->audioDeviceError("the server vanished");
    ASSERT_TRUE(waitForTake());
    EXPECT_EQ(delivered.front().reason, "the audio device failed: the server vanished");
    delivered.clear();

    ASSERT_TRUE(host->startMasterTake());
    ASSERT_TRUE(recorded(0.1));
    host->deviceManager()->closeAudioDevice();
    ASSERT_TRUE(waitForTake());
    EXPECT_EQ(delivered.front().reason, "the audio device changed");
    EXPECT_GT(delivered.front().seconds, 0.0);
    EXPECT_FALSE(host->startMasterTake()); // no device plays now
}

TEST_F(HostTakes, ShutdownWhileRecordingLeavesTheFileAndDeliversNothing)
{
    ASSERT_TRUE(host->startMasterTake());
    ASSERT_TRUE(recorded(0.2));
    closeHost();
    ASSERT_TRUE(corvel::test::drainMessages());
    EXPECT_TRUE(delivered.empty());
    const auto files = temp.findChildFiles(juce::File::findFiles, false, "Corvel master *.wav");
    ASSERT_EQ(files.size(), 1);
    EXPECT_GT(corvel::test::runTool({ "sox", "--i", "-s", files[0].getFullPathName() }).trim().getLargeIntValue(),
              4800);
}
} // namespace

TEST(HostTakesWithoutDevice, StartIsRefused)
{
    corvel::test::TempAppData appData;
    corvel::test::NoAudioDevices none;
    AudioHost host;
    host.openAudioDevice();
    EXPECT_FALSE(host.startMasterTake());
    EXPECT_FALSE(host.isRecording());
    EXPECT_EQ(host.takeSeconds(), 0.0);
}
