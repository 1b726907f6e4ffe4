#pragma once
// The rig's MIDI hub. Messages from up to eight inputs arrive on the MIDI input thread: an
// external clock is followed, mappable messages go to the MIDI-learn layer through a ring,
// notes go to the players the MIDI routing table names (or to the player the computer
// keyboard plays) through the players' lock-free event queues, and played notes are echoed to
// the output. The audio thread schedules the outgoing clock ticks of each block; a 16 ms timer
// on the message thread hands them to the output's own thread with start, stop and
// all-notes-off. Nothing on the MIDI input thread or the audio thread locks or allocates,
// except the note recorder's own lock while a player is armed for recording.

#include "corvel/audio/InputRecorder.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/audio/Transport.h"
#include "corvel/midi/ClockFollower.h"
#include "corvel/midi/ClockTickQueue.h"
#include "corvel/midi/MapEventRing.h"
#include "corvel/midi/MidiMap.h"
#include "corvel/midi/MidiMatrix.h"
#include "corvel/midi/MidiPorts.h"
#include "corvel/midi/PublishedText.h"
#include "corvel/session/SessionData.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace corvel
{
class Engine;
}

namespace corvel::ui
{
class MidiRouter : public juce::MidiInputCallback, public juce::Timer
{
public:
    static constexpr int kPlayers = kPlayerCount;
    static constexpr int kMaxInputs = 8;
    static constexpr int kTimerMs = 16;

    using Players = std::array<PlayerState*, kPlayers>;

    /** The engine's 24 players, as the constructor takes them. */
    static Players playersOf(Engine& engine);

    /** The players' states come from the engine; the recorder may be null. */
    MidiRouter(Transport& transport, const Players& players, InputRecorder* recorder,
               std::unique_ptr<MidiPorts> ports = systemMidiPorts());
    ~MidiRouter() override;

    /** Echo played notes to the output; set by the settings page. */
    std::atomic<bool> echoNotes{ false };

    // ---- message thread ----
    void setMidiMatrix(MidiMatrix* matrix);
    void setMidiMap(MidiMap* map);
    /** Opens the first eight of these inputs that exist; returns the status line. */
    juce::String openInputs(const juce::StringArray& names);
    juce::StringArray inputNames();
    juce::StringArray openInputNames() const;
    juce::String openOutput(const juce::String& name);
    juce::StringArray outputNames();
    juce::String outputName() const { return openOutputName; }
    bool isOutputOpen() const { return output != nullptr; }
    void setFollowClock(bool on);
    void setSendClock(bool on);
    bool followsClock() const { return follower.isEnabled(); }
    bool sendsClock() const { return sendClock.load(); }
    void timerCallback() override;
    bool popMapEvent(MidiMap::Event& out);
    void keyboardNoteOn(int semitone, float velocity);
    void keyboardNoteOff(int semitone);
    void setKeyboardTarget(int player);
    int keyboardTarget() const { return keyboardPlayer.load(); }
    void releaseKeyboard(int player);
    void sendNote(int channel, int note, int velocity);

    // ---- MIDI input thread ----
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;
    /** A message from the open input at this index (-1: not one of them). */
    void handleMessage(int device, const juce::MidiMessage& message);
    /** The MIDI input thread is the ring's only producer. */
    void pushMapEvent(const MidiMap::Event& event);

    // ---- any thread ----
    void allNotesOff();
    void noteOnToPlayer(int player, int semitone, float velocity);
    void noteOffToPlayer(int player, int semitone);
    double clockTempo() const { return follower.bpm(); }

    // ---- audio thread, once a block after the render ----
    void scheduleClockTicks(int64_t blockStart, int32_t numSamples, double sampleRate);

private:
    bool isDefaultDevice(int device) const;
    void noteOn(int device, int channel, int note, float velocity);
    void noteOff(int note);
    /** Sends through the open output, if any, from any thread; the output is never closed
        under a sender. */
    void sendIfOpen(const juce::MidiMessage& message);
    void echo(const juce::MidiMessage& message);
    void releaseKeys(int player);
    void closeInputs();
    void closeOutput();

    Transport& transport;
    Players players;
    InputRecorder* inputRecorder;
    std::unique_ptr<MidiPorts> ports;

    // The MIDI input thread reads only the count, the sources and the names; each name is a
    // published copy, so reopening inputs never changes a string under a reader.
    std::vector<std::unique_ptr<MidiInputPort>> inputs;
    std::atomic<const juce::MidiInput*> sources[kMaxInputs] = {};
    PublishedText openNames[kMaxInputs];
    std::atomic<int32_t> openCount{ 0 };

    std::unique_ptr<MidiOutputPort> output;
    std::atomic<MidiOutputPort*> liveOutput{ nullptr };
    std::atomic<int32_t> outputUsers{ 0 };
    juce::String openOutputName;

    std::atomic<int32_t> noteTargets[128];
    std::atomic<uint64_t> keyMask[2] = {};
    std::atomic<bool> allNotesOffPending{ false };
    std::atomic<MidiMatrix*> midiMatrix{ nullptr };
    std::atomic<MidiMap*> midiMap{ nullptr };
    MapEventRing mapEvents;
    std::atomic<int32_t> keyboardPlayer{ -1 };

    std::atomic<bool> sendClock{ false };
    ClockFollower follower;
    bool clockOutStarted = false; // message thread
    int64_t nextClockTick = 0;    // audio thread: counted in 1/24 beat from beat 0
    ClockTickQueue clockTicks;
};
} // namespace corvel::ui
