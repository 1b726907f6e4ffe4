// The rig driven through the host's device callback on a fake device: what a device start
// prepares, and where the recorders place what the musician played.

#include "FakeAudioDevice.h"
#include "TempAppData.h"

#include "corvel/rig/AudioHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using corvel::AudioHost;
using corvel::test::FakeAudioDevice;

struct DeviceCase
{
    double rate;
    int buffer, outputLatency;
};

const DeviceCase kDevices[] = { { 48000.0, 256, 512 }, { 44100.0, 441, 0 } };

/** One device block with `input` as the only input channel (null: no inputs). */
void callback(AudioHost& host, const float* input, int frames)
{
    std::vector<float> left((size_t) frames), right((size_t) frames);
    float* outs[] = { left.data(), right.data() };
    const float* ins[] = { input };
    host.audioDeviceIOCallbackWithContext(input != nullptr ? ins : nullptr, input != nullptr ? 1 : 0, outs, 2, frames,
                                          {});
}

TEST(RigDeviceStart, PreparesEveryPartForTheDeviceAndStartsTheFeederOnce)
{
    for (const auto& d : kDevices)
    {
        SCOPED_TRACE(d.rate);
        corvel::test::TempAppData appData;
        AudioHost host;
        EXPECT_FALSE(host.feeder.running());
        FakeAudioDevice device("Fake", d.rate, d.buffer, d.outputLatency);
        host.audioDeviceAboutToStart(&device);

        const int scratch = std::max(4 * d.buffer, 2048);
        EXPECT_EQ(host.sampleRate, d.rate);
        EXPECT_EQ(host.transport.sampleRate.load(), d.rate);
        EXPECT_EQ(host.engine.sampleRate, d.rate);
        EXPECT_EQ(host.engine.blockSize, scratch);
        EXPECT_EQ(host.engine.masterChain.sampleRate(), d.rate);
        EXPECT_EQ(host.audioTake.capacity(), (int) d.rate * corvel::AudioTakeRecorder::kSecondsOfCapture);
        EXPECT_TRUE(host.feeder.running());
        EXPECT_EQ(host.feeder.rate(), (int) d.rate);

        // A second start (another rate) changes the feeder's rate, not its thread.
        FakeAudioDevice other("Other", 96000.0, d.buffer);
        host.audioDeviceAboutToStart(&other);
        EXPECT_TRUE(host.feeder.running());
        EXPECT_EQ(host.feeder.rate(), 96000);
    }
}

TEST(RigRecorders, PlaceWhatTheyRecordByTheDeviceAndChainLatency)
{
    for (const auto& d : kDevices)
    {
        SCOPED_TRACE(d.rate);
        corvel::test::TempAppData appData;
        AudioHost host;
        FakeAudioDevice device("Fake", d.rate, d.buffer, d.outputLatency);
        host.audioDeviceAboutToStart(&device);
        const int chain = host.engine.masterChain.latency();

        // Player 3 records input 1; the musician's hit arrives at frame 3000 of the stream.
        host.inputMatrix.setChannelCount(1);
        host.inputMatrix.setLink(3, { 0, false });
        host.transport.setTempo(120.0);
        host.transport.setPlaying(true);
        host.audioTake.requestArm(corvel::AudioTakeRecorder::kStartNow, 3, 0);
        host.inputRecorder.arm(host.transport, 5, false, 0, false, -1);

        constexpr int kHit = 3000;
        std::vector<float> input((size_t) d.buffer);
        for (int start = 0; start < 8 * d.buffer + kHit; start += d.buffer)
        {
            for (int i = 0; i < d.buffer; ++i)
                input[(size_t) i] = start + i == kHit ? 0.75f : 0.0f;
            callback(host, input.data(), d.buffer);
            if (start <= kHit && kHit < start + d.buffer)
            {
                EXPECT_FLOAT_EQ(host.recordPeak, 0.75f);
            }
        }
        EXPECT_LT(host.recordPeak, 0.75f); // the meter falls back after the hit
        EXPECT_EQ(host.numInputs, 1);

        host.audioTake.requestStop(false);
        callback(host, input.data(), d.buffer);
        std::vector<float> left, right;
        ASSERT_GT(host.audioTake.take(left, right), 0);
        const auto hit = std::find(left.begin(), left.end(), 0.75f);
        ASSERT_NE(hit, left.end());
        EXPECT_EQ(hit - left.begin(), kHit - (0 + d.outputLatency + chain));
        EXPECT_EQ(right, left);

        // A note played now was heard a device buffer, the way out and the chain ago.
        const auto now = host.transport.position.load();
        host.inputRecorder.noteOn(host.transport, 0, 1.0f);
        std::vector<corvel::Note> notes;
        host.inputRecorder.peek(host.transport, notes);
        ASSERT_EQ(notes.size(), 1u);
        const double heard = double(now - (d.buffer + d.outputLatency + chain));
        EXPECT_NEAR(notes[0].start, heard / (d.rate / 2.0), 1.0e-9);
    }
}

TEST(RigRecorders, NoInputsOrARouteBeyondTheDeviceLetTheMeterFall)
{
    corvel::test::TempAppData appData;
    AudioHost host;
    FakeAudioDevice device("Fake", 48000.0, 256);
    host.audioDeviceAboutToStart(&device);
    host.inputMatrix.setChannelCount(4);
    host.inputMatrix.setLink(2, { 3, false }); // input 4: the device delivers one
    host.audioTake.requestArm(corvel::AudioTakeRecorder::kStartNow, 2, 0);
    std::vector<float> loud(256, 0.5f);
    for (const float* input : { (const float*) nullptr, (const float*) loud.data() })
    {
        host.recordPeak = 1.0f;
        callback(host, input, 256);
        EXPECT_FLOAT_EQ(host.recordPeak, 0.92f);
        callback(host, input, 256);
        EXPECT_FLOAT_EQ(host.recordPeak, 0.92f * 0.92f);
    }
}
} // namespace
