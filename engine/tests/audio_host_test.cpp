// The host on a real device: the JACK dummy server that tools/test.sh starts, or no device at all.

#include "AudioTestEnv.h"
#include "JackClientTurn.h"
#include "TempAppData.h"
#include "ToneProbe.h"
#include "WaitUntil.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/rig/AudioHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <thread>

namespace
{
using corvel::AudioHost;

const juce::String kGap = juce::String::fromUTF8("  ·  ");

bool waitForBlocks(const AudioHost& host, std::uint64_t count)
{
    return corvel::test::waitUntil([&] { return host.blocksRendered.load() >= count; });
}

/** The host as the device calls it, noting the first transport sample that leaves it loud. */
class ProbeHost : public AudioHost
{
public:
    static constexpr float kLoud = 1.0e-4f;

    std::atomic<std::int64_t> firstLoudSample{ -1 };
    std::atomic<float> loudestOutput{ 0.0f };

    void audioDeviceIOCallbackWithContext(const float* const* inputs, int inputCount, float* const* outputs,
                                          int numOutputs, int numSamples,
                                          const juce::AudioIODeviceCallbackContext& context) override
    {
        const auto blockStart = transport.position.load();
        const bool playing = transport.isPlaying();
        AudioHost::audioDeviceIOCallbackWithContext(inputs, inputCount, outputs, numOutputs, numSamples, context);
        for (int i = 0; numOutputs >= 2 && i < numSamples; ++i)
        {
            const float level = std::max(std::abs(outputs[0][i]), std::abs(outputs[1][i]));
            if (level > loudestOutput.load())
                loudestOutput = level;
            if (level > kLoud && firstLoudSample.load() < 0)
                firstLoudSample = playing ? blockStart + i : -2; // -2: sound before the transport ran
        }
    }
};

/** The threads of this process, as the kernel lists them. */
int threadCount() { return juce::File("/proc/self/task").getNumberOfChildFiles(juce::File::findDirectories); }

/** Their names, for a failure to show which one stayed. */
juce::String threadNames()
{
    juce::StringArray names;
    for (const auto& task : juce::File("/proc/self/task").findChildFiles(juce::File::findDirectories, false))
    {
        // The kernel's files give no length, which JUCE's readers go by.
        std::ifstream comm(task.getChildFile("comm").getFullPathName().toStdString());
        std::string name;
        std::getline(comm, name);
        names.add(name);
    }
    return names.joinIntoString(", ");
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

    /** Opens a host on the server, in turn with other test processes; empty when it failed. */
    template <typename Host = AudioHost>
    static std::unique_ptr<Host> openHost()
    {
        const corvel::test::JackClientTurn turn;
        auto host = std::make_unique<Host>();
        if (host->openAudioDevice() != "" || host->deviceManager()->getCurrentAudioDevice() == nullptr)
            return nullptr;
        corvel::test::waitForActiveOutputs(*host->deviceManager(), 2);
        return host;
    }

    template <typename Host>
    static void closeHost(std::unique_ptr<Host>& host)
    {
        const corvel::test::JackClientTurn turn;
        host.reset();
    }

    corvel::test::TempAppData appData;
};

TEST_F(AudioHostOnJack, OpensAt256FramesAndRendersEveryBlock)
{
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    auto* device = host->deviceManager()->getCurrentAudioDevice();
    EXPECT_EQ(host->statusText(), device->getName() + kGap + "48000 Hz" + kGap + "256 fr");
    EXPECT_EQ(device->getActiveOutputChannels().countNumberOfSetBits(), 2);

    EXPECT_TRUE(waitForBlocks(*host, 20));
    EXPECT_EQ(host->blockSize, 256);
    const auto log = corvel::diagnostics::readAll();
    EXPECT_TRUE(log.contains(juce::String::fromUTF8("audio: 48000 Hz · block 256 fr (5.3 ms) · output latency ")))
        << log;
    closeHost(host);
}

TEST_F(AudioHostOnJack, NoInputOpensWithoutInputsEvenWhenEmpty)
{
    setenv("CORVEL_NO_INPUT", "", 1);
    auto host = openHost();
    unsetenv("CORVEL_NO_INPUT");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->activeInputChannels(), 0);
    closeHost(host);
}

TEST_F(AudioHostOnJack, NoBlockRendersAfterTheHostIsGone)
{
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(waitForBlocks(*host, 5));
    std::atomic<int> lateBlocks{ 0 };
    std::atomic<bool> gone{ false };
    host->setOnBlock([&](std::int64_t, std::int32_t, double) {
        if (gone.load())
            ++lateBlocks;
    });
    closeHost(host);
    gone = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(lateBlocks.load(), 0);
}

TEST_F(AudioHostOnJack, APlayerHandedASampleAndANoteSoundsOnItsBeatThroughTheDevice)
{
    const int threadsBefore = threadCount();
    auto host = openHost<ProbeHost>();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(waitForBlocks(*host, 10));
    EXPECT_EQ(host->firstLoudSample.load(), -1) << "an idle rig is silent";

    // What the main window does for a strip: settings by plain stores, the sample and the
    // pattern through the player's rings; then, with the transport running, a launch, which
    // starts the player on the next bar line.
    corvel::PlayerState& player = host->engine.player(0);
    player.mode = corvel::kOneShot;
    player.engine = corvel::kPitch;
    const auto wave = corvel::test::sine(1000.0, 48000.0, 24000);
    ASSERT_TRUE(player.sampleIn.push(
        std::make_shared<const corvel::SampleData>("sine", "/samples/sine.wav", wave, wave, 48000.0f)));
    ASSERT_TRUE(player.patternIn.push(corvel::makePattern({ { 0.0, 1.0, 0, 1.0f } }, 4.0)));
    // The device's thread takes the tempo and the start at its next block; until then the bar
    // lines are the old tempo's.
    host->transport.setTempo(240.0);
    host->transport.setPlaying(true);
    auto& transport = host->transport;
    ASSERT_TRUE(corvel::test::waitUntil([&] { return transport.tempo() == 240.0 && transport.position.load() > 0; }))
        << transport.tempo() << " BPM at sample " << transport.position.load();
    ASSERT_EQ(transport.sampleAtBar(1), 48000);
    const auto asked = transport.position.load();
    player.command = corvel::PlayerState::kCommandLaunch;
    ASSERT_TRUE(corvel::test::waitUntil([&] { return player.command.load() == corvel::PlayerState::kCommandNone; }));
    const auto taken = transport.position.load();
    // The player starts on the first bar line of the block that took the command: a busy test
    // thread may have handed it over a bar late, never early.
    const auto earliest = transport.sampleAtBar(transport.nextBarAt(asked));
    const auto latest = transport.sampleAtBar(transport.nextBarAt(taken));

    ASSERT_TRUE(corvel::test::waitUntil([&] { return transport.position.load() >= latest + 12000; }));
    // The note on the bar line leaves the device after the master chain's latency (the sine's
    // first sample is 0).
    ASSERT_GE(host->firstLoudSample.load(), 0) << "-1: nothing sounded, -2: sound before the transport ran";
    const auto bar = host->firstLoudSample.load() - host->engine.masterChain.latency() - 1;
    EXPECT_GE(bar, earliest) << "asked at sample " << asked;
    EXPECT_LE(bar, latest) << "taken by sample " << taken;
    EXPECT_EQ(bar % 48000, 0) << "on a bar line";
    EXPECT_NEAR(host->loudestOutput.load(), 0.85f * 0.85f, 0.01f) << "player and master volume";

    // The feeder keeps a primed stretcher waiting for a player on a time-stretcher.
    EXPECT_TRUE(corvel::test::waitUntil([&] { return ! host->engine.player(1).stretcherIn.empty(); }));

    // Gone with the host: the device, the master writer and the feeder thread.
    closeHost(host);
    EXPECT_TRUE(corvel::test::waitUntil([&] { return threadCount() <= threadsBefore; })) << threadNames();
    EXPECT_EQ(threadCount(), threadsBefore);
}

TEST_F(AudioHostOnJack, TheDevicesThreadRendersWithRealTimeSchedulingAboveItsWorkers)
{
    setenv(corvel::RenderPool::kWorkersVariable, "2", 1);
    auto host = openHost();
    setenv(corvel::RenderPool::kWorkersVariable, "0", 1);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(waitForBlocks(*host, 10));
    const int priority = host->audioThreadPriority();
    if (priority == 0)
    {
        // A system that refuses real-time scheduling: the workers run as ordinary threads too.
        EXPECT_EQ(host->engine.renderWorkerPriority(), 0);
        host->pollLateBlocks();
        EXPECT_TRUE(corvel::diagnostics::readAll().contains(
            "audio: the audio thread renders without real-time scheduling (the system refused it)"));
    }
    else
    {
        // The test server runs without real-time, so its thread got none from the device.
        EXPECT_EQ(priority, AudioHost::kAudioThreadPriority);
        EXPECT_EQ(host->engine.renderWorkerPriority(), corvel::RenderPool::kWorkerPriority);
        EXPECT_LT(host->engine.renderWorkerPriority(), priority);
        host->pollLateBlocks();
        EXPECT_TRUE(corvel::diagnostics::readAll().contains("audio: the audio thread renders at real-time priority "
                                                            + juce::String(priority)));
    }
    closeHost(host);
}

TEST_F(AudioHostOnJack, BlocksTheServerReportsLateAreCountedAndLoggedAtMostEveryTenSeconds)
{
    auto host = openHost();
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(waitForBlocks(*host, 5));
    // None on a quiet machine; a busy one may have missed cycles already, and its line is out.
    const auto early = host->pollLateBlocks();

    // Blocks that overrun their period, as a machine too busy to render in time makes them.
    std::atomic<int> overruns{ 0 };
    host->setOnBlock([&](std::int64_t, std::int32_t, double) {
        if (overruns.load() > 0)
        {
            --overruns;
            std::this_thread::sleep_for(std::chrono::milliseconds(12));
        }
    });
    // The server reports a late block once the cycle it missed is over: the count moves on
    // some time after the overrun.
    auto* device = host->deviceManager()->getCurrentAudioDevice();
    auto lateAfterOverruns = [&](int count) {
        const int before = device->getXRunCount();
        overruns = count;
        EXPECT_TRUE(corvel::test::waitUntil([&] { return overruns.load() == 0 && device->getXRunCount() > before; }))
            << overruns.load() << " overruns to go, " << device->getXRunCount() << " late blocks";
        return host->pollLateBlocks();
    };
    const auto first = lateAfterOverruns(8);
    ASSERT_GT(first, early) << "the server reports late blocks";
    const auto lines = [] {
        const auto log = corvel::diagnostics::readAll();
        return juce::StringArray::fromLines(log);
    };
    auto lateLines = [&] {
        juce::StringArray found;
        for (const auto& line : lines())
            if (line.contains("audio: ") && line.endsWith(" late blocks"))
                found.add(line);
        return found;
    };
    ASSERT_EQ(lateLines().size(), 1);
    const auto logged = early > 0 ? early : first;
    EXPECT_TRUE(lateLines()[0].endsWith("audio: " + juce::String(logged) + " late blocks")) << lateLines()[0];

    // More within ten seconds: counted, not logged yet.
    const auto second = lateAfterOverruns(8);
    EXPECT_GT(second, first);
    EXPECT_EQ(lateLines().size(), 1);
    closeHost(host);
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
    // One line says why nothing plays.
    const auto log = corvel::diagnostics::readAll();
    EXPECT_EQ(log.indexOf("  audio: "), log.lastIndexOf("  audio: ")) << log;
    EXPECT_TRUE(log.contains("  audio: " + host.statusText() + "\n")) << log;
}
} // namespace
