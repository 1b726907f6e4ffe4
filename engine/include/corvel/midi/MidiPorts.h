#pragma once
// What the MIDI router needs of the machine: the lists of MIDI devices, opening them, and a
// millisecond clock. The program uses JUCE's MIDI ports; tests hand the router fakes, so the
// router runs the same on a machine without any MIDI port.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace corvel::ui
{
/** An open MIDI input. Messages reach the callback given when it was opened, on the input's
    own thread, once it is started. */
class MidiInputPort
{
public:
    virtual ~MidiInputPort() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    /** The JUCE input behind the port, to tell callbacks apart; null for a port without one. */
    virtual const juce::MidiInput* source() const = 0;
};

/** An open MIDI output with its own thread for messages due later. */
class MidiOutputPort
{
public:
    virtual ~MidiOutputPort() = default;
    virtual void sendNow(const juce::MidiMessage& message) = 0;
    /** The block's sample positions count from startMs at sampleRate. */
    virtual void sendBlock(const juce::MidiBuffer& block, double startMs, double sampleRate) = 0;
    virtual void startThread() = 0;
    virtual void stopThread() = 0;
};

class MidiPorts
{
public:
    virtual ~MidiPorts() = default;
    virtual juce::StringArray inputNames() = 0;
    virtual juce::StringArray outputNames() = 0;
    /** Null when no device has exactly that name or it will not open. */
    virtual std::unique_ptr<MidiInputPort> openInput(const juce::String& name, juce::MidiInputCallback& callback) = 0;
    virtual std::unique_ptr<MidiOutputPort> openOutput(const juce::String& name) = 0;
    /** The high-resolution clock in milliseconds; called from any thread, never blocks. */
    virtual double nowMs() = 0;
};

/** The machine's own MIDI devices through JUCE. */
std::unique_ptr<MidiPorts> systemMidiPorts();
} // namespace corvel::ui
