#pragma once
// A device that never plays: hands its rate, buffer size and latencies to a callback's
// audioDeviceAboutToStart so tests can drive a host block by block without hardware.

#include <juce_audio_devices/juce_audio_devices.h>

namespace corvel::test
{
class FakeAudioDevice : public juce::AudioIODevice
{
public:
    FakeAudioDevice(const juce::String& deviceName, double sampleRate, int bufferSize, int outputLatency = 0)
        : juce::AudioIODevice(deviceName, "Fake"), rate(sampleRate), buffer(bufferSize), latency(outputLatency)
    {
    }

    juce::StringArray getOutputChannelNames() override { return { "out 1", "out 2" }; }
    juce::StringArray getInputChannelNames() override { return {}; }
    juce::Array<double> getAvailableSampleRates() override { return { rate }; }
    juce::Array<int> getAvailableBufferSizes() override { return { buffer }; }
    int getDefaultBufferSize() override { return buffer; }
    juce::String open(const juce::BigInteger&, const juce::BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return true; }
    void start(juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return buffer; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 0; }
    int getOutputLatencyInSamples() override { return latency; }
    int getInputLatencyInSamples() override { return 0; }

private:
    double rate;
    int buffer, latency;
};
} // namespace corvel::test
