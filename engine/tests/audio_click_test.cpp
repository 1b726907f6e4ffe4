#include "FakeAudioDevice.h"
#include "TempAppData.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/rig/AudioHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using corvel::AudioHost;
using corvel::test::FakeAudioDevice;

constexpr int kBlock = 256;

/** Runs the host's device callback block by block and returns the left output. */
std::vector<float> renderLeft(AudioHost& host, int totalSamples, int numOutputs = 2)
{
    std::vector<std::vector<float>> outs((size_t) numOutputs, std::vector<float>(kBlock));
    std::vector<float*> pointers;
    for (auto& o : outs)
        pointers.push_back(o.data());
    std::vector<float> left;
    const juce::AudioIODeviceCallbackContext context{};
    for (int done = 0; done < totalSamples; done += kBlock)
    {
        host.audioDeviceIOCallbackWithContext(nullptr, 0, pointers.data(), numOutputs, kBlock, context);
        left.insert(left.end(), outs[0].begin(), outs[0].end());
    }
    return left;
}

/** The burst the click should ring from `start`, written down from its definition. */
void addReferenceBurst(std::vector<double>& out, size_t start, int length, double hz, double rate, double gain)
{
    for (int j = 0; j < length && start + (size_t) j < out.size(); ++j)
    {
        const double remaining = length - j;
        const double e = (1.0 + std::cos(juce::MathConstants<double>::pi * (1.0 - remaining / length))) / 2.0;
        out[start + (size_t) j] += std::sin(juce::MathConstants<double>::twoPi * hz * j / rate) * e * e * gain;
    }
}

int zeroCrossings(const std::vector<float>& x, size_t from, size_t to)
{
    int count = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((x[i - 1] < 0.0f) != (x[i] < 0.0f))
            ++count;
    return count;
}

struct ClickCase
{
    double rate;
    int burstLength;
};

class ClickAt120Bpm : public ::testing::TestWithParam<ClickCase>
{
};

TEST_P(ClickAt120Bpm, SoundsBarAndBeatBurstsExactlyOnTheBeats)
{
    const auto [rate, burstLength] = GetParam();
    corvel::test::TempAppData appData;
    AudioHost host;
    FakeAudioDevice device("Fake", rate, kBlock);
    host.audioDeviceAboutToStart(&device);
    ASSERT_EQ(host.click.length, burstLength);

    host.click.enabled = true;
    host.transport.setTempo(120.0);
    host.transport.setPlaying(true);
    const auto beat = (size_t) (rate / 2.0);
    const auto left = renderLeft(host, (int) (9 * beat));
    // The click passes the master chain on a delay line of the chain's own latency, so that it
    // sounds together with a note on the same beat.
    const auto delay = (size_t) host.engine.masterChain.latency();
    ASSERT_GT(delay, 0u);

    std::vector<double> expected(left.size(), 0.0);
    for (size_t b = 0; b * beat < left.size(); ++b)
        addReferenceBurst(expected, b * beat + delay, burstLength, b % 4 == 0 ? 1800.0 : 1200.0, rate, 0.5);
    double worst = 0.0;
    for (size_t i = 0; i < left.size(); ++i)
        worst = std::max(worst, std::abs(left[i] - expected[i]));
    EXPECT_LT(worst, 1.0e-3);

    // Independent of the reference: silence between bursts, the burst's length, its pitch.
    for (size_t b = 0; b < 9; ++b)
    {
        const size_t start = b * beat + delay;
        size_t last = start;
        for (size_t i = start; i < start + beat && i < left.size(); ++i)
            if (left[i] != 0.0f)
                last = i;
        EXPECT_EQ((int) (last - start + 1), burstLength) << "beat " << b;
        const double hz = zeroCrossings(left, start, start + (size_t) burstLength) / 2.0 / (burstLength / rate);
        EXPECT_NEAR(hz, b % 4 == 0 ? 1800.0 : 1200.0, 60.0) << "beat " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, ClickAt120Bpm, ::testing::Values(ClickCase{ 48000.0, 864 }, ClickCase{ 44100.0, 793 }));

TEST(Click, StaysSilentWhileTheTransportIsStopped)
{
    corvel::test::TempAppData appData;
    AudioHost host;
    FakeAudioDevice device("Fake", 48000.0, kBlock);
    host.audioDeviceAboutToStart(&device);
    host.click.enabled = true;
    for (float s : renderLeft(host, 48000))
        ASSERT_EQ(s, 0.0f);
}

TEST(Click, ARingingBurstFinishesAfterStopOrSwitchOff)
{
    corvel::Transport clock;
    clock.prepare(48000.0);
    clock.setTempo(120.0);
    clock.setPlaying(true);
    clock.applyPendingTempo();
    corvel::Click click;
    click.prepare(48000.0);
    click.enabled = true;

    std::vector<float> l(256), r(256);
    ASSERT_TRUE(click.render(clock, 0, 256, l.data(), r.data()));
    click.enabled = false;
    clock.setPlaying(false);
    int rung = 256;
    while (click.render(clock, rung, 256, l.data(), r.data()))
    {
        EXPECT_TRUE(std::any_of(l.begin(), l.end(), [](float s) { return s != 0.0f; }));
        rung += 256;
    }
    EXPECT_EQ(rung, 1024); // 864 samples span four blocks of 256
    EXPECT_EQ(click.remaining, 0);
}

TEST(AudioHostCallback, RendersIntoTheFirstTwoOutputsOnly)
{
    corvel::test::TempAppData appData;
    AudioHost host;
    FakeAudioDevice device("Fake", 48000.0, kBlock);
    host.audioDeviceAboutToStart(&device);
    host.click.enabled = true;
    host.transport.setPlaying(true);

    std::vector<std::vector<float>> outs(4, std::vector<float>(kBlock, 0.25f));
    float* pointers[] = { outs[0].data(), outs[1].data(), outs[2].data(), outs[3].data() };
    host.audioDeviceIOCallbackWithContext(nullptr, 0, pointers, 4, kBlock, {});
    EXPECT_TRUE(std::any_of(outs[0].begin(), outs[0].end(), [](float s) { return s != 0.0f; }));
    EXPECT_EQ(outs[0], outs[1]);
    for (int ch : { 2, 3 })
        EXPECT_TRUE(std::all_of(outs[(size_t) ch].begin(), outs[(size_t) ch].end(), [](float s) { return s == 0.0f; }));

    // One output: silence and no render, but the clock still moves on.
    const auto rendered = host.blocksRendered.load();
    const auto before = host.transport.position.load();
    host.audioDeviceIOCallbackWithContext(nullptr, 0, pointers, 1, kBlock, {});
    EXPECT_TRUE(std::all_of(outs[0].begin(), outs[0].end(), [](float s) { return s == 0.0f; }));
    EXPECT_EQ(host.blocksRendered.load(), rendered);
    EXPECT_EQ(host.transport.position.load(), before + kBlock);
}

TEST(AudioHostDeviceStart, LogsTheAudioLineAndSizesTheClick)
{
    struct Case
    {
        double rate;
        int block, latency;
        const char* line;
        int clickLength;
    };
    const Case cases[] = {
        { 44100.0, 441, 0, "audio: 44100 Hz · block 441 fr (10.0 ms) · output latency 0 fr (0.0 ms) · Fake", 793 },
        { 48000.0, 256, 512, "audio: 48000 Hz · block 256 fr (5.3 ms) · output latency 512 fr (10.7 ms) · Fake", 864 },
        { 22050.5, 100, 0, "audio: 22050.5 Hz · block 100 fr (4.5 ms) · output latency 0 fr (0.0 ms) · Fake", 396 },
    };
    for (const auto& c : cases)
    {
        corvel::test::TempAppData appData;
        AudioHost host;
        FakeAudioDevice device("Fake", c.rate, c.block, c.latency);
        host.audioDeviceAboutToStart(&device);
        EXPECT_TRUE(corvel::diagnostics::readAll().contains(juce::String::fromUTF8(c.line) + "\n")) << c.line;
        EXPECT_EQ(host.click.length, c.clickLength);
        EXPECT_EQ(host.blockSize, c.block);
        EXPECT_EQ(host.outputLatency, c.latency);
        EXPECT_GE(host.clickLeft.size(), (size_t) std::max(4 * c.block, 2048));
    }
}
} // namespace
