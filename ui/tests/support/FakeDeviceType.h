#pragma once
// An audio device type for settings-page tests: one device, "Fake In", whose input channels
// carry the names given, opened with whatever channels the device manager asks for. It never
// plays, so nothing runs on an audio thread.

#include <juce_audio_devices/juce_audio_devices.h>

namespace corvel::test
{
class FakeInputDevice : public juce::AudioIODevice
{
public:
    FakeInputDevice(const juce::String& type, juce::StringArray inputNames)
        : juce::AudioIODevice("Fake In", type), inputs(std::move(inputNames))
    {
    }

    juce::StringArray getOutputChannelNames() override { return { "out 1", "out 2" }; }
    juce::StringArray getInputChannelNames() override { return inputs; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256 }; }
    int getDefaultBufferSize() override { return 256; }
    juce::String open(const juce::BigInteger& in, const juce::BigInteger& out, double, int) override
    {
        activeIn = in;
        activeIn.setRange(inputs.size(), 256, false);
        activeOut = out;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start(juce::AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 256; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOut; }
    juce::BigInteger getActiveInputChannels() const override { return activeIn; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::StringArray inputs;
    juce::BigInteger activeIn, activeOut;
    bool opened = false;
};

class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    FakeDeviceType(const juce::String& name, juce::StringArray inputNames)
        : juce::AudioIODeviceType(name), inputs(std::move(inputNames))
    {
    }

    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return { "Fake In" }; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(juce::AudioIODevice* d, bool) const override { return d != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice(const juce::String&, const juce::String&) override
    {
        return new FakeInputDevice(getTypeName(), inputs);
    }

private:
    juce::StringArray inputs;
};

/** Makes `devices` open a fake device with every one of `inputNames` active; each call adds a
    type of its own, so a test can switch devices. */
inline void openFakeDevice(juce::AudioDeviceManager& devices, const juce::StringArray& inputNames)
{
    static int made = 0;
    const auto typeName = "Fake " + juce::String(++made);
    devices.addAudioDeviceType(std::make_unique<FakeDeviceType>(typeName, inputNames));
    devices.setCurrentAudioDeviceType(typeName, true);
    auto setup = devices.getAudioDeviceSetup();
    setup.inputDeviceName = setup.outputDeviceName = "Fake In";
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.inputChannels.setRange(0, inputNames.size(), true);
    setup.useDefaultOutputChannels = true;
    devices.setAudioDeviceSetup(setup, true);
}
} // namespace corvel::test
