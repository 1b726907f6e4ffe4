#include "RigLink.h"

#include "corvel/io/Utf8Text.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
juce::String environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? juce::String() : corvel::io::decodeUtf8(value);
}

/** A whole number written with digits only, else -1. */
int countingNumber(const juce::String& text)
{
    const auto t = text.trim();
    return t.isNotEmpty() && t.containsOnly("0123456789") && t.length() < 6 ? t.getIntValue() : -1;
}

juce::StringArray entriesOf(const juce::String& list)
{
    juce::StringArray entries;
    entries.addTokens(list, ",", "");
    entries.trim();
    entries.removeEmptyStrings();
    return entries;
}

/** The player of a "player:..." entry, from 0; -1 when it names none. */
int playerOf(const juce::String& entry)
{
    if (! entry.containsChar(':'))
        return -1;
    const int player = countingNumber(entry.upToFirstOccurrenceOf(":", false, false));
    return player >= 1 && player <= corvel::kPlayerCount ? player - 1 : -1;
}
} // namespace

RigLink::RigLink(corvel::Rig& r) : rig(r)
{
    rig.inputMatrix.load();
    rig.midiMatrix.load();
    // The device is open before the window exists, so the table learns its inputs now rather
    // than at the timer's first report, which would also switch off what a hook set to be heard.
    rig.inputMatrix.setChannelCount(rig.activeInputChannels());

    auto& router = rig.midiRouter;
    router.setMidiMatrix(&rig.midiMatrix);
    if (! rig.isPlugin())
    {
        juce::StringArray names;
        for (const auto& name : rig.midiMatrix.devices())
            names.add(corvel::io::decodeUtf8(name));
        midiStatus = router.openInputs(names);
    }
    readTestHooks();

    rig.setOnBlock([&router](std::int64_t blockStart, std::int32_t numSamples, double sampleRate) {
        router.scheduleClockTicks(blockStart, numSamples, sampleRate);
    });
}

void RigLink::attachMap()
{
    // Only once the map file is read: the router learns from the map which notes it takes.
    rig.midiRouter.setMidiMap(&rig.midiMap);
}

RigLink::~RigLink() { rig.setOnBlock(nullptr); }

void RigLink::readTestHooks()
{
    applyInputGlue(rig.inputMatrix, environment("CORVEL_GLUE"));
    applyMidiGlue(rig.midiMatrix, environment("CORVEL_MIDI_GLUE"));
    const auto fake = environment("CORVEL_MIDI_FAKE");
    if (fake.isNotEmpty())
        applyFakeMidiInputs(rig.midiMatrix, fake);
}

void RigLink::applyInputGlue(corvel::ui::InputMatrix& table, const juce::String& entries)
{
    for (const auto& entry : entriesOf(entries))
    {
        const int player = playerOf(entry);
        auto channelText = entry.fromFirstOccurrenceOf(":", false, false).trim();
        const bool stereo = channelText.endsWithChar('+');
        if (stereo)
            channelText = channelText.dropLastCharacters(1);
        const int channel = countingNumber(channelText);
        if (player < 0 || channel < 1 || channel > corvel::ui::InputMatrix::kMaxChannels)
            continue;
        table.setLink(player, { channel - 1, stereo });
        table.setHear(player, true);
    }
}

void RigLink::applyMidiGlue(corvel::ui::MidiMatrix& table, const juce::String& entries)
{
    for (const auto& entry : entriesOf(entries))
    {
        const int player = playerOf(entry);
        const auto channelText = entry.fromFirstOccurrenceOf(":", false, false).trim();
        const int channel = channelText == "*" ? corvel::ui::MidiMatrix::kOmni : countingNumber(channelText);
        if (player < 0 || channel < 0 || channel > 16 || (channel == 0 && channelText != "*"))
            continue;
        table.setLink(player, {}, channel);
    }
}

void RigLink::applyFakeMidiInputs(corvel::ui::MidiMatrix& table, const juce::String& names)
{
    std::vector<std::string> open;
    for (const auto& name : entriesOf(names))
        open.push_back(name.toStdString());
    table.setOpenDevices(open);
}

void RigLink::tick(bool inFront)
{
    // What the audio thread gave back (launches, samples, patterns, slice sets) is freed here.
    rig.engine.releaseReturned();
    // A note take begins and ends with the transport, which only this tick watches.
    rig.inputRecorder.update(rig.transport);

    // Oldest first; without a taker the ring is still emptied, so stale moves never replay later.
    corvel::ui::MidiMap::Event event;
    while (rig.midiRouter.popMapEvent(event))
        if (onMapEvent)
            onMapEvent(event);

    if (wasInFront && ! inFront)
        rig.midiRouter.releaseKeyboard(rig.midiRouter.keyboardTarget());
    wasInFront = inFront;

    if (++ticks >= kChannelCountTicks)
    {
        ticks = 0;
        rig.inputMatrix.setChannelCount(rig.activeInputChannels());
    }
}
