#include "corvel/render/MidiRollFile.h"

#include "corvel/platform/Platform.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace corvel::ui
{
namespace
{
juce::MidiMessage at(juce::MidiMessage message, int tick)
{
    message.setTimeStamp(tick);
    return message;
}

juce::MidiMessageSequence sequenceOf(const MidiRoll& roll, const juce::String& trackName)
{
    juce::MidiMessageSequence seq;
    const int microsPerQuarter = juce::roundToInt(60000000.0 / std::max(20.0, roll.bpm));
    seq.addEvent(at(juce::MidiMessage::textMetaEvent(3, trackName), 0));
    seq.addEvent(at(juce::MidiMessage::tempoMetaEvent(microsPerQuarter), 0));
    seq.addEvent(at(juce::MidiMessage::timeSignatureMetaEvent(4, 4), 0));
    for (const MidiRoll::Event& e : roll.events)
    {
        const int note = std::clamp(e.note, 0, 127);
        const auto velocity = (juce::uint8) std::clamp(e.velocity, 1, 127);
        seq.addEvent(at(juce::MidiMessage::noteOn(1, note, velocity), ticksOfBeats(e.start)));
        seq.addEvent(at(juce::MidiMessage::noteOff(1, note, (juce::uint8) 0), ticksOfBeats(e.start + e.length)));
    }
    seq.sort();
    seq.addEvent(at(juce::MidiMessage::endOfTrack(), ticksOfBeats(roll.bars * 4.0)));
    return seq;
}
} // namespace

bool writeRenderMidi(const juce::File& file, const MidiRoll& roll, const juce::String& trackName, juce::String& error)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote(kMidiTicksPerQuarter);
    midi.addTrack(sequenceOf(roll, trackName));

    // The hidden sibling goes when `temp` does, unless it was renamed over the target.
    const juce::TemporaryFile temp(file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out(temp.getFile(), 32768);
        if (! out.openedOk())
        {
            error = "could not open " + file.getFileName();
            return false;
        }
        const bool written = midi.writeTo(out, 1);
        out.flush();
        if (! written || ! out.getStatus().wasOk())
        {
            error = "could not write " + file.getFileName();
            return false;
        }
    }
    if (! platform::replaceFile(temp.getFile(), file))
    {
        error = "could not write " + file.getFileName();
        return false;
    }
    return true;
}
} // namespace corvel::ui
