// Notes from MIDI inputs and the computer keyboard on their way to the players.

#include "corvel/midi/MidiRouter.h"

#include <algorithm>

namespace corvel::ui
{
namespace
{
constexpr int kMiddleC = 60;

bool isNote(int note) { return note >= 0 && note <= 127; }

/** v x 127 truncated; the nudge keeps a velocity that came in as a MIDI byte the same byte. */
juce::uint8 velocityByte(float v) { return (juce::uint8) std::clamp(int(v * 127.0f + 0.001f), 0, 127); }
} // namespace

bool MidiRouter::isDefaultDevice(int device) const
{
    if (device < 0 || device >= openCount.load())
        return false;
    const auto* matrix = midiMatrix.load();
    if (matrix == nullptr)
        return device == 0;
    const std::string& name = matrix->defaultDevice();
    return name.empty() ? device == 0 : openNames[device].get() == name;
}

void MidiRouter::noteOn(int device, int channel, int note, float velocity)
{
    const int semitone = note - kMiddleC;
    uint32_t played = 0;
    if (auto* matrix = midiMatrix.load(); matrix != nullptr && device >= 0)
    {
        for (int i = 0; i < kPlayers; ++i)
        {
            if (! matrix->matches(i, device, channel))
                continue;
            noteOnToPlayer(i, semitone, velocity);
            matrix->flash(i);
            played |= 1u << i;
        }
    }
    const int target = keyboardPlayer.load();
    if (target >= 0 && target < kPlayers && isDefaultDevice(device) && (played & (1u << target)) == 0)
    {
        noteOnToPlayer(target, semitone, velocity);
        played |= 1u << target;
    }
    noteTargets[note].fetch_or(int32_t(played));
    if (played != 0)
        echo(juce::MidiMessage::noteOn(1, note, velocityByte(velocity)));
}

void MidiRouter::noteOff(int note)
{
    const auto held = uint32_t(noteTargets[note].exchange(0));
    for (int i = 0; i < kPlayers; ++i)
        if ((held >> i) & 1u)
            noteOffToPlayer(i, note - kMiddleC);
    if (held != 0)
        echo(juce::MidiMessage::noteOff(1, note, (juce::uint8) 0));
}

void MidiRouter::echo(const juce::MidiMessage& message)
{
    if (echoNotes.load())
        sendIfOpen(message);
}

void MidiRouter::noteOnToPlayer(int player, int semitone, float velocity)
{
    if (player < 0 || player >= kPlayers || players[size_t(player)] == nullptr)
        return;
    PlayerState& p = *players[size_t(player)];
    if (inputRecorder != nullptr && inputRecorder->armedPlayer() == player)
        inputRecorder->noteOn(transport, semitone, velocity);
    PlayerEvent e;
    e.type = PlayerEvent::kNoteOn;
    e.offset = 0;
    e.a = p.markerS.target();
    e.b = float(semitone);
    e.c = velocity;
    e.live = 1;
    p.events.push(e); // a full queue drops the note
    p.setHeldNote(semitone, true);
}

void MidiRouter::noteOffToPlayer(int player, int semitone)
{
    if (player < 0 || player >= kPlayers || players[size_t(player)] == nullptr)
        return;
    PlayerState& p = *players[size_t(player)];
    if (inputRecorder != nullptr && inputRecorder->armedPlayer() == player)
        inputRecorder->noteOff(transport, semitone);
    p.setHeldNote(semitone, false);
    PlayerEvent e;
    e.type = PlayerEvent::kNoteOff;
    e.offset = 0;
    e.b = float(semitone);
    e.c = 1.0f;
    e.live = 0;
    p.events.push(e);
}

void MidiRouter::allNotesOff()
{
    for (auto& n : noteTargets)
        n.store(0);
    keyMask[0].store(0);
    keyMask[1].store(0);
    for (auto* p : players)
        if (p != nullptr)
            p->clearHeldNotes();
    allNotesOffPending.store(true);
}

// ---- computer keyboard -----------------------------------------------------------------------

void MidiRouter::keyboardNoteOn(int semitone, float velocity)
{
    noteOnToPlayer(keyboardPlayer.load(), semitone, velocity);
    const int note = semitone + kMiddleC;
    if (! isNote(note))
        return;
    keyMask[note / 64].fetch_or(uint64_t(1) << (note % 64));
    echo(juce::MidiMessage::noteOn(1, note, velocityByte(velocity)));
}

void MidiRouter::keyboardNoteOff(int semitone)
{
    noteOffToPlayer(keyboardPlayer.load(), semitone);
    const int note = semitone + kMiddleC;
    if (! isNote(note))
        return;
    keyMask[note / 64].fetch_and(~(uint64_t(1) << (note % 64)));
    echo(juce::MidiMessage::noteOff(1, note, (juce::uint8) 0));
}

void MidiRouter::releaseKeys(int player)
{
    const uint64_t held[2] = { keyMask[0].exchange(0), keyMask[1].exchange(0) };
    for (int note = 0; note < 128; ++note)
    {
        if (((held[note / 64] >> (note % 64)) & 1u) == 0)
            continue;
        noteOffToPlayer(player, note - kMiddleC);
        echo(juce::MidiMessage::noteOff(1, note, (juce::uint8) 0));
    }
}

void MidiRouter::setKeyboardTarget(int player)
{
    const int old = keyboardPlayer.exchange(player);
    if (old != player)
        releaseKeys(old);
}

void MidiRouter::releaseKeyboard(int player) { releaseKeys(player); }

void MidiRouter::sendNote(int channel, int note, int velocity)
{
    if (liveOutput.load() == nullptr || ! isNote(note))
        return;
    channel = std::clamp(channel, 1, 16);
    sendIfOpen(velocity <= 0 ? juce::MidiMessage::noteOff(channel, note, (juce::uint8) 0)
                             : juce::MidiMessage::noteOn(channel, note, (juce::uint8) std::min(velocity, 127)));
}
} // namespace corvel::ui
