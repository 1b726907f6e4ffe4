#include "corvel/midi/MidiPorts.h"

namespace corvel::ui
{
namespace
{
class JuceInput : public MidiInputPort
{
public:
    explicit JuceInput(std::unique_ptr<juce::MidiInput> in) : input(std::move(in)) {}
    void start() override { input->start(); }
    void stop() override { input->stop(); }
    const juce::MidiInput* source() const override { return input.get(); }

private:
    std::unique_ptr<juce::MidiInput> input;
};

class JuceOutput : public MidiOutputPort
{
public:
    explicit JuceOutput(std::unique_ptr<juce::MidiOutput> out) : output(std::move(out)) {}
    void sendNow(const juce::MidiMessage& message) override { output->sendMessageNow(message); }
    void sendBlock(const juce::MidiBuffer& block, double startMs, double sampleRate) override
    {
        output->sendBlockOfMessages(block, startMs, sampleRate);
    }
    void startThread() override { output->startBackgroundThread(); }
    void stopThread() override { output->stopBackgroundThread(); }

private:
    std::unique_ptr<juce::MidiOutput> output;
};

juce::StringArray namesOf(const juce::Array<juce::MidiDeviceInfo>& devices)
{
    juce::StringArray names;
    for (const auto& d : devices)
        names.add(d.name);
    return names;
}

/** The identifier of the first device of exactly that name; empty when there is none. */
juce::String identifierOf(const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name)
{
    for (const auto& d : devices)
        if (d.name == name)
            return d.identifier;
    return {};
}

class SystemPorts : public MidiPorts
{
public:
    juce::StringArray inputNames() override { return namesOf(juce::MidiInput::getAvailableDevices()); }
    juce::StringArray outputNames() override { return namesOf(juce::MidiOutput::getAvailableDevices()); }

    std::unique_ptr<MidiInputPort> openInput(const juce::String& name, juce::MidiInputCallback& callback) override
    {
        const auto id = identifierOf(juce::MidiInput::getAvailableDevices(), name);
        if (id.isEmpty())
            return nullptr;
        auto in = juce::MidiInput::openDevice(id, &callback);
        return in != nullptr ? std::make_unique<JuceInput>(std::move(in)) : nullptr;
    }

    std::unique_ptr<MidiOutputPort> openOutput(const juce::String& name) override
    {
        const auto id = identifierOf(juce::MidiOutput::getAvailableDevices(), name);
        if (id.isEmpty())
            return nullptr;
        auto out = juce::MidiOutput::openDevice(id);
        return out != nullptr ? std::make_unique<JuceOutput>(std::move(out)) : nullptr;
    }

    double nowMs() override { return juce::Time::getMillisecondCounterHiRes(); }
};
} // namespace

std::unique_ptr<MidiPorts> systemMidiPorts() { return std::make_unique<SystemPorts>(); }
} // namespace corvel::ui
