#pragma once
// The main window's side of the rig on the message thread: at start it loads the routing
// tables, opens the MIDI inputs they name and hooks the router to the tables and the audio
// thread's blocks (and to the map once the window has read it); on every tick of the window's
// timer it takes back what the audio thread handed over, passes on the controller events and
// keeps the tables and the computer keyboard in step with the machine.

#include "corvel/rig/Rig.h"

#include <juce_core/juce_core.h>

#include <functional>

class RigLink
{
public:
    /** The window's timer reports the device's input count on every fifth tick. */
    static constexpr int kChannelCountTicks = 5;

    explicit RigLink(corvel::Rig& rig);
    ~RigLink();
    RigLink(const RigLink&) = delete;
    RigLink& operator=(const RigLink&) = delete;

    /** Hands the router the MIDI map; called once the map file is loaded. */
    void attachMap();
    /** Takes each queued controller event on the tick, oldest first. */
    std::function<void(const corvel::ui::MidiMap::Event&)> onMapEvent;

    /** One tick of the window's 8 ms timer. inFront: this program has the focus; keys held on
        the computer keyboard are let go when another program takes it, which would never pass
        their key-up on. */
    void tick(bool inFront);

    /** "player:channel[+]" entries, from 1, separated by commas: each player is glued to that
        input (a "+" adds the next channel as a pair) and heard. Malformed entries are skipped. */
    static void applyInputGlue(corvel::ui::InputMatrix& table, const juce::String& entries);
    /** "player:channel" entries, from 1, channel 1..16 or "*" for every channel: each player is
        linked to the default MIDI device on that channel. */
    static void applyMidiGlue(corvel::ui::MidiMatrix& table, const juce::String& entries);
    /** Comma-separated names the table takes as open MIDI inputs. */
    static void applyFakeMidiInputs(corvel::ui::MidiMatrix& table, const juce::String& names);

    /** What opening the table's MIDI inputs reported, like "MIDI in: none". */
    const juce::String& midiInStatus() const { return midiStatus; }

private:
    corvel::Rig& rig;
    int ticks = 0;
    bool wasInFront = false;
    juce::String midiStatus;

    void readTestHooks();
};
