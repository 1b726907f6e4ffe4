// The host on a real device: the JACK dummy server that tools/test.sh starts, or no device at all.

#include "AudioTestEnv.h"
#include "TempAppData.h"

#include "corvel/app/Diagnostics.h"
#include "corvel/audio/AudioHost.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
using corvel::AudioHost;

const juce::String kGap = juce::String::fromUTF8("  \xc2\xb7  ");

void waitForBlocks(const AudioHost& host, std::uint64_t count)
{
    for (int i = 0; i < 200 && host.blocksRendered.load() < count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

class AudioHostOnJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setenv("JACK_NO_START_SERVER", "1", 1);
        if (! corvel::test::jackIsRunning())
            GTEST_SKIP() << "no JACK server running";
    }
    corvel::test::TempAppData appData;
};

TEST_F(AudioHostOnJack, OpensAt256FramesAndRendersEveryBlock)
{
    AudioHost host;
    EXPECT_EQ(host.openAudioDevice(), "");
    auto* device = host.deviceManager()->getCurrentAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(host.statusText(), device->getName() + kGap + "48000 Hz" + kGap + "256 fr");
    EXPECT_EQ(device->getActiveOutputChannels().countNumberOfSetBits(), 2);

    waitForBlocks(host, 20);
    EXPECT_GE(host.blocksRendered.load(), 20u);
    EXPECT_EQ(host.blockSize, 256);
    const auto log = corvel::diagnostics::readAll();
    EXPECT_TRUE(log.contains(juce::String::fromUTF8("audio: 48000 Hz \xc2\xb7 block 256 fr (5.3 ms) \xc2\xb7 output latency ")))
        << log;
}

TEST_F(AudioHostOnJack, NoInputOpensWithoutInputsEvenWhenEmpty)
{
    setenv("CORVEL_NO_INPUT", "", 1);
    AudioHost host;
    host.openAudioDevice();
    unsetenv("CORVEL_NO_INPUT");
    ASSERT_NE(host.deviceManager()->getCurrentAudioDevice(), nullptr);
    EXPECT_EQ(host.activeInputChannels(), 0);
}

TEST_F(AudioHostOnJack, NoBlockRendersAfterTheHostIsGone)
{
    auto host = std::make_unique<AudioHost>();
    host->openAudioDevice();
    waitForBlocks(*host, 5);
    std::atomic<int> lateBlocks{ 0 };
    std::atomic<bool> gone{ false };
    host->onBlock = [&](std::int64_t, std::int32_t, double) {
        if (gone.load())
            ++lateBlocks;
    };
    host.reset();
    gone = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(lateBlocks.load(), 0);
}

TEST(AudioHostWithoutDevice, StartsSilentAndSaysSo)
{
    corvel::test::TempAppData appData;
    corvel::test::NoAudioDevices none;
    AudioHost host;
    host.openAudioDevice();
    EXPECT_EQ(host.deviceManager()->getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE(host.statusText().startsWith("no audio device")) << host.statusText();
    EXPECT_EQ(host.activeInputChannels(), 0);
    EXPECT_EQ(host.takeSeconds(), 0.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(host.blocksRendered.load(), 0u);
    EXPECT_FALSE(corvel::diagnostics::readAll().contains("audio: "));
}
} // namespace
