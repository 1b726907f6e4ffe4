#include "corvel/midi/MidiRouter.h"

#include "corvel/audio/Engine.h"
#include "corvel/io/Utf8Text.h"

#include <thread>

namespace corvel::ui
{
namespace
{
/** The learn layer's form of a message; false for messages it does not take. */
bool toMapEvent(const juce::MidiMessage& m, int device, int channel, MidiMap::Event& e)
{
    e = {};
    e.device = device;
    e.channel = channel;
    if (m.isController())
    {
        e.type = MidiMap::Event::kController;
        e.number = m.getControllerNumber();
        e.value = m.getControllerValue();
    }
    else if (m.isNoteOnOrOff())
    {
        e.type = MidiMap::Event::kNote;
        e.number = m.getNoteNumber();
        e.value = m.getVelocity();
        e.release = m.isNoteOff(true);
    }
    else if (m.isPitchWheel())
    {
        e.type = MidiMap::Event::kPitchBend;
        e.value = m.getPitchWheelValue();
    }
    else if (m.isChannelPressure())
    {
        e.type = MidiMap::Event::kPressure;
        e.value = m.getChannelPressureValue();
    }
    else
    {
        return false;
    }
    return true;
}

std::vector<std::string> toStrings(const juce::StringArray& names)
{
    std::vector<std::string> out;
    for (const auto& n : names)
        out.push_back(n.toStdString());
    return out;
}
} // namespace

MidiRouter::Players MidiRouter::playersOf(Engine& engine)
{
    Players players{};
    for (int i = 0; i < kPlayers; ++i)
        players[size_t(i)] = &engine.player(i);
    return players;
}

MidiRouter::MidiRouter(Transport& t, const Players& playerStates, InputRecorder* recorder,
                       std::unique_ptr<MidiPorts> midiPorts)
    : transport(t), players(playerStates), inputRecorder(recorder), ports(std::move(midiPorts))
{
    for (auto& n : noteTargets)
        n.store(0);
}

MidiRouter::~MidiRouter()
{
    stopTimer();
    closeInputs();
    closeOutput();
}

// ---- ports ---------------------------------------------------------------------------------

void MidiRouter::setMidiMatrix(MidiMatrix* matrix)
{
    midiMatrix.store(matrix);
    if (matrix != nullptr)
        matrix->setOpenDevices(toStrings(openInputNames()));
}

void MidiRouter::setMidiMap(MidiMap* map)
{
    midiMap.store(map);
    if (map != nullptr)
        map->setDeviceNames(toStrings(openInputNames()));
}

juce::StringArray MidiRouter::inputNames() { return ports->inputNames(); }

juce::StringArray MidiRouter::outputNames() { return ports->outputNames(); }

juce::StringArray MidiRouter::openInputNames() const
{
    juce::StringArray names;
    for (int i = 0; i < openCount.load(); ++i)
        names.add(corvel::io::decodeUtf8(openNames[i].get()));
    return names;
}

void MidiRouter::closeInputs()
{
    openCount.store(0);
    for (auto& in : inputs)
        in->stop();
    inputs.clear();
    for (auto& s : sources)
        s.store(nullptr);
}

juce::String MidiRouter::openInputs(const juce::StringArray& names)
{
    closeInputs();
    allNotesOff();

    juce::StringArray opened, missing;
    if (! names.isEmpty())
    {
        const auto available = ports->inputNames();
        for (const auto& name : names)
        {
            if ((int) inputs.size() >= kMaxInputs)
                break;
            auto port = available.contains(name) ? ports->openInput(name, *this) : nullptr;
            if (port == nullptr)
            {
                missing.add(name);
                continue;
            }
            // Published before the input starts, so its first message already finds its index.
            const int index = (int) inputs.size();
            sources[index].store(port->source());
            openNames[index].publish(name.toStdString());
            openCount.store(index + 1);
            port->start();
            inputs.push_back(std::move(port));
            opened.add(name);
        }
    }

    // Also with no inputs at all, so the table stops resolving links to inputs now closed.
    if (auto* matrix = midiMatrix.load())
        matrix->setOpenDevices(toStrings(opened));
    // Learnt bindings name their input, and a binding that names one listens at its index.
    if (auto* map = midiMap.load())
        map->setDeviceNames(toStrings(opened));

    if (names.isEmpty())
        return "MIDI in: none";
    juce::String status = "MIDI in: " + (opened.isEmpty() ? juce::String("none") : opened.joinIntoString(", "));
    if (! missing.isEmpty())
        status << "  (not found: " << missing.joinIntoString(", ") << ")";
    return status;
}

void MidiRouter::closeOutput()
{
    if (output == nullptr)
        return;
    // The MIDI input thread may be echoing a note right now: take the output away from it,
    // then wait until no sender still holds it.
    liveOutput.store(nullptr);
    while (outputUsers.load() != 0)
        std::this_thread::yield();
    output->stopThread();
    output.reset();
}

juce::String MidiRouter::openOutput(const juce::String& name)
{
    closeOutput();
    openOutputName = {};
    allNotesOffPending.store(false);

    if (name.isEmpty())
    {
        stopTimer();
        return "MIDI out: none";
    }
    if (! ports->outputNames().contains(name))
    {
        stopTimer();
        return "MIDI out: " + name + " not found";
    }
    output = ports->openOutput(name);
    if (output == nullptr)
    {
        stopTimer();
        return "MIDI out: could not open " + name;
    }
    output->startThread();
    liveOutput.store(output.get());
    openOutputName = name;
    // A new output has been sent no start yet, and ticks queued for no output are stale.
    clockOutStarted = false;
    clockTicks.clear();
    startTimer(kTimerMs);
    return "MIDI out: " + name;
}

void MidiRouter::sendIfOpen(const juce::MidiMessage& message)
{
    outputUsers.fetch_add(1);
    if (auto* out = liveOutput.load())
        out->sendNow(message);
    outputUsers.fetch_sub(1);
}

// ---- incoming messages ---------------------------------------------------------------------

void MidiRouter::handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message)
{
    int device = -1;
    const int n = openCount.load();
    for (int i = 0; i < n && device < 0; ++i)
        if (source != nullptr && sources[i].load() == source)
            device = i;
    handleMessage(device, message);
}

void MidiRouter::handleMessage(int device, const juce::MidiMessage& message)
{
    if (message.getRawDataSize() < 1)
        return;
    const int status = message.getRawData()[0];
    if (status >= 0xF8 && follower.isEnabled() && follower.handle(status, ports->nowMs(), transport))
        return;

    const int channel = message.getChannel();
    if (auto* map = midiMap.load())
    {
        MidiMap::Event e;
        if (toMapEvent(message, device, channel, e)
            && (map->learnArmed() || e.type != MidiMap::Event::kNote || map->isNoteBound(device, e.number)))
        {
            pushMapEvent(e);
            return;
        }
    }

    if (message.isController() && (message.getControllerNumber() == 123 || message.getControllerNumber() == 120))
    {
        allNotesOff();
        return;
    }
    if (! message.isNoteOnOrOff())
        return;
    // A malformed message could carry a note number past 127; it must not index the tables.
    const int note = message.getNoteNumber();
    if (note < 0 || note > 127)
        return;
    if (message.isNoteOn(false))
        noteOn(device, channel, note, message.getFloatVelocity());
    else
        noteOff(note);
}

void MidiRouter::pushMapEvent(const MidiMap::Event& event) { mapEvents.push(event); }

bool MidiRouter::popMapEvent(MidiMap::Event& out) { return mapEvents.pop(out); }
} // namespace corvel::ui
