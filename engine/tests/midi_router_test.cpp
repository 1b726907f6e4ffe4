#include "RouterRig.h"
#include "corvel/audio/Engine.h"
#include "corvel/midi/MidiMap.h"
#include "corvel/midi/MidiMatrix.h"

#include <gtest/gtest.h>

using corvel::PlayerEvent;
using corvel::test::RouterRig;
using corvel::ui::MidiMap;
using corvel::ui::MidiMatrix;
using juce::MidiMessage;

namespace
{
using Players = std::vector<int>;

/** The note messages the output was sent, as "on 60 100" / "off 60". */
std::vector<juce::String> notesSent(RouterRig& r)
{
    std::vector<juce::String> out;
    for (const auto& s : r.log->takeSent())
        if (s.message.isNoteOnOrOff())
            out.push_back(
                (s.message.isNoteOn() ? "on " : "off ") + juce::String(s.message.getNoteNumber())
                + (s.message.isNoteOn() ? " " + juce::String(s.message.getVelocity()) : juce::String())
                + (s.message.getChannel() != 1 ? " ch" + juce::String(s.message.getChannel()) : juce::String()));
    return out;
}
} // namespace

TEST(MidiRouter, NotesReachExactlyThePlayersRoutedToTheirDeviceAndChannel)
{
    RouterRig r;
    MidiMatrix matrix;
    r.router->setMidiMatrix(&matrix);
    EXPECT_EQ(r.router->openInputs({ "Keys", "Pads" }), "MIDI in: Keys, Pads");
    matrix.setLink(2, "Keys", 0);
    matrix.setLink(5, "Keys", 3);
    matrix.setLink(7, "Pads", 3);

    struct Case
    {
        int device, channel;
        Players played;
    };
    for (const auto& c : {
             Case{ 0, 3, { 2, 5 } }, Case{ 0, 4, { 2 } }, Case{ 1, 3, { 7 } }, Case{ 1, 9, {} },
             Case{ -1, 3, {} }, // not one of the open inputs
         })
    {
        SCOPED_TRACE(::testing::Message() << "device " << c.device << " channel " << c.channel);
        r.router->handleMessage(c.device, MidiMessage::noteOn(c.channel, 64, (juce::uint8) 100));
        EXPECT_EQ(r.playersWithEvents(PlayerEvent::kNoteOn), c.played);
        for (int p : c.played)
        {
            EXPECT_TRUE(r.player(p).isHeldNote(4));
            EXPECT_EQ(matrix.activity(p), 1.0f);
        }
        r.router->handleMessage(c.device, MidiMessage::noteOff(c.channel, 64));
        EXPECT_EQ(r.playersWithEvents(PlayerEvent::kNoteOff), c.played);
        for (int p : c.played)
            EXPECT_FALSE(r.player(p).isHeldNote(4));
    }

    // The events carry what the voices need.
    r.player(5).markerS.set(0.25f);
    r.router->handleMessage(0, MidiMessage::noteOn(3, 72, (juce::uint8) 127));
    const auto on = r.drain(5);
    ASSERT_EQ(on.size(), 1u);
    EXPECT_EQ(on[0].offset, 0);
    EXPECT_EQ(on[0].a, 0.25f);
    EXPECT_EQ(on[0].b, 12.0f);
    EXPECT_EQ(on[0].c, 1.0f);
    EXPECT_EQ(on[0].live, 1);
    r.router->handleMessage(0, MidiMessage::noteOn(3, 72, (juce::uint8) 0)); // velocity 0 is a release
    const auto off = r.drain(5);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0].type, PlayerEvent::kNoteOff);
    EXPECT_EQ(off[0].b, 12.0f);
    EXPECT_EQ(off[0].live, 0);
}

TEST(MidiRouter, TheKeyboardTargetPlaysFromTheDefaultDeviceOnly)
{
    struct Case
    {
        const char* defaultName; // nullptr: no routing table
        int device;
        Players played;
    };
    for (const auto& c : {
             Case{ nullptr, 0, { 4 } }, Case{ nullptr, 1, {} }, Case{ "", 0, { 4 } }, Case{ "Pads", 1, { 4 } },
             Case{ "Pads", 0, {} }, Case{ "pads", 1, {} }, Case{ nullptr, 2, {} }, // no third input is open
         })
    {
        SCOPED_TRACE(::testing::Message() << (c.defaultName ? c.defaultName : "(no table)") << " device " << c.device);
        RouterRig r;
        MidiMatrix matrix;
        if (c.defaultName != nullptr)
        {
            r.router->setMidiMatrix(&matrix);
            r.router->openInputs({ "Keys", "Pads" });
            matrix.setDefaultDevice(c.defaultName);
        }
        else
        {
            r.router->openInputs({ "Keys", "Pads" });
        }
        r.router->setKeyboardTarget(4);
        r.router->handleMessage(c.device, MidiMessage::noteOn(1, 60, (juce::uint8) 90));
        EXPECT_EQ(r.playersWithEvents(PlayerEvent::kNoteOn), c.played);
    }

    // A player both routed and played by the keyboard gets the note once.
    RouterRig r;
    MidiMatrix matrix;
    r.router->setMidiMatrix(&matrix);
    r.router->openInputs({ "Keys" });
    matrix.setLink(4, "Keys", 0);
    r.router->setKeyboardTarget(4);
    r.router->handleMessage(0, MidiMessage::noteOn(1, 60, (juce::uint8) 90));
    EXPECT_EQ(r.drain(4).size(), 1u);
}

TEST(MidiRouter, MappableMessagesGoToTheLearnRingInsteadOfThePlayers)
{
    RouterRig r;
    MidiMap map;
    MidiMap::Binding pad;
    pad.type = corvel::ui::MidiMapType::Note;
    pad.number = 36;
    pad.device = "Keys";
    map.assign(pad, "t.play");
    r.router->setMidiMap(&map);
    EXPECT_FALSE(map.isNoteBound(0, 36)); // its input is not open yet
    r.router->openInputs({ "Keys" });
    EXPECT_EQ(map.deviceNames(), std::vector<std::string>{ "Keys" });
    r.router->setKeyboardTarget(0);

    struct Case
    {
        MidiMessage message;
        bool learning;
        bool toRing;
        MidiMap::Event expected;
    };
    const Case cases[] = {
        { MidiMessage::controllerEvent(2, 74, 99), false, true, { 0, 2, MidiMap::Event::kController, 74, 99, false } },
        { MidiMessage::controllerEvent(1, 123, 0), false, true, { 0, 1, MidiMap::Event::kController, 123, 0, false } },
        { MidiMessage::pitchWheel(16, 0x2001), false, true, { 0, 16, MidiMap::Event::kPitchBend, 0, 0x2001, false } },
        { MidiMessage::channelPressureChange(5, 33), false, true, { 0, 5, MidiMap::Event::kPressure, 0, 33, false } },
        { MidiMessage::noteOn(1, 36, (juce::uint8) 80), false, true, { 0, 1, MidiMap::Event::kNote, 36, 80, false } },
        { MidiMessage::noteOff(1, 36), false, true, { 0, 1, MidiMap::Event::kNote, 36, 0, true } },
        { MidiMessage::noteOn(1, 37, (juce::uint8) 80), false, false, {} }, // not bound: plays
        { MidiMessage::noteOn(1, 37, (juce::uint8) 80), true, true, { 0, 1, MidiMap::Event::kNote, 37, 80, false } },
        { MidiMessage::programChange(1, 5), true, false, {} }, // not mappable, and plays nothing
    };
    r.router->setMidiMap(nullptr);
    r.router->handleMessage(0, MidiMessage(0x90, 200, 64)); // a note number no keyboard sends
    r.router->handleMessage(0, MidiMessage(0x80, 200, 0));
    EXPECT_TRUE(r.drain(0).empty());
    r.router->setMidiMap(&map);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message.getDescription());
        if (c.learning)
            map.startLearn("m.vol");
        else
            map.cancelLearn();
        r.router->handleMessage(0, c.message);
        MidiMap::Event e;
        ASSERT_EQ(r.router->popMapEvent(e), c.toRing);
        EXPECT_FALSE(r.router->popMapEvent(e));
        if (c.toRing)
        {
            EXPECT_EQ(e.device, c.expected.device);
            EXPECT_EQ(e.channel, c.expected.channel);
            EXPECT_EQ(e.type, c.expected.type);
            EXPECT_EQ(e.number, c.expected.number);
            EXPECT_EQ(e.value, c.expected.value);
            EXPECT_EQ(e.release, c.expected.release);
        }
        const bool played = ! r.drain(0).empty();
        EXPECT_EQ(played, ! c.toRing && c.message.isNoteOn());
    }
    EXPECT_TRUE(r.player(0).isHeldNote(-23)); // all-notes-off went to the ring, not to the players

    // 300 events without a drain: the 255 newest wait, oldest first.
    for (int i = 0; i < 300; ++i)
        r.router->pushMapEvent({ 0, 1, MidiMap::Event::kController, 1, i, false });
    MidiMap::Event e;
    std::vector<int> values;
    while (r.router->popMapEvent(e))
        values.push_back(e.value);
    ASSERT_EQ(values.size(), 255u);
    EXPECT_EQ(values.front(), 45);
    EXPECT_EQ(values.back(), 299);
}

TEST(MidiRouter, AllNotesOffForgetsEveryHeldNoteWithoutReleaseEvents)
{
    RouterRig r;
    r.router->openInputs({ "Keys" });
    EXPECT_EQ(r.router->openOutput("Synth"), "MIDI out: Synth");
    r.router->setKeyboardTarget(3);

    for (const int controller : { 123, 120 })
    {
        SCOPED_TRACE(controller);
        r.router->handleMessage(0, MidiMessage::noteOn(1, 62, (juce::uint8) 90));
        r.router->keyboardNoteOn(5, 0.5f);
        r.drain(3);
        ASSERT_TRUE(r.player(3).isHeldNote(2));
        ASSERT_TRUE(r.player(3).isHeldNote(5));

        r.router->handleMessage(0, MidiMessage::controllerEvent(9, controller, 0));
        EXPECT_FALSE(r.player(3).isHeldNote(2));
        EXPECT_FALSE(r.player(3).isHeldNote(5));
        r.router->handleMessage(0, MidiMessage::noteOff(1, 62));
        r.router->setKeyboardTarget(6); // no key is held any more: nothing to release
        r.router->setKeyboardTarget(3);
        EXPECT_TRUE(r.drain(3).empty());
        r.router->timerCallback();
        const auto sent = r.log->takeSent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].message.isAllNotesOff());
    }
}

TEST(MidiRouter, ComputerKeyboardPlaysItsTargetAndReleasesHeldKeysWhenItMoves)
{
    RouterRig r;
    r.router->openOutput("Synth");
    r.router->echoNotes = true;
    r.router->keyboardNoteOn(0, 1.0f); // no target yet: the echo still goes out
    r.router->setKeyboardTarget(1);
    r.router->keyboardNoteOn(2, 0.5f);
    r.router->keyboardNoteOn(-60, 0.25f);
    r.router->keyboardNoteOn(70, 0.5f); // note 130: plays no MIDI key
    EXPECT_EQ(r.drain(1).size(), 3u);
    // The move from no target released the key held before it.
    EXPECT_EQ(notesSent(r), (std::vector<juce::String>{ "on 60 127", "off 60", "on 62 63", "on 0 31" }));

    r.router->setKeyboardTarget(1); // the same target: nothing released
    EXPECT_TRUE(r.drain(1).empty());
    r.router->setKeyboardTarget(2);
    const auto released = r.drain(1);
    ASSERT_EQ(released.size(), 2u); // keys 0 and 62, from the lowest up
    EXPECT_EQ(released[0].b, -60.0f);
    EXPECT_EQ(released[1].b, 2.0f);
    EXPECT_EQ(notesSent(r), (std::vector<juce::String>{ "off 0", "off 62" }));

    r.router->keyboardNoteOn(7, 0.5f);
    r.router->keyboardNoteOff(7);
    r.router->releaseKeyboard(2); // already released: nothing held
    EXPECT_EQ(r.drain(2).size(), 2u);
    r.router->keyboardNoteOn(9, 0.5f);
    r.router->releaseKeyboard(2);
    EXPECT_EQ(r.drain(2).size(), 2u);
    EXPECT_EQ(notesSent(r), (std::vector<juce::String>{ "on 67 63", "off 67", "on 69 63", "off 69" }));
}

TEST(MidiRouter, PlayedNotesEchoOnlyWhenTheyReachAPlayer)
{
    RouterRig r;
    MidiMatrix matrix;
    r.router->setMidiMatrix(&matrix);
    r.router->openInputs({ "Keys", "Pads" });
    matrix.setLink(0, "Pads", 0);
    r.router->openOutput("Synth");

    r.router->handleMessage(1, MidiMessage::noteOn(2, 50, (juce::uint8) 100));
    r.router->handleMessage(1, MidiMessage::noteOff(2, 50));
    EXPECT_TRUE(notesSent(r).empty()); // echo is off

    r.router->echoNotes = true;
    r.router->handleMessage(1, MidiMessage::noteOn(2, 50, (juce::uint8) 100));
    r.router->handleMessage(0, MidiMessage::noteOn(2, 51, (juce::uint8) 100)); // reaches nobody
    r.router->handleMessage(1, MidiMessage::noteOff(2, 50));
    r.router->handleMessage(1, MidiMessage::noteOff(2, 50)); // already released
    EXPECT_EQ(notesSent(r), (std::vector<juce::String>{ "on 50 100", "off 50" }));

    // A test note from the settings page.
    struct Case
    {
        int channel, note, velocity;
        const char* sent; // nullptr: nothing
    };
    for (const auto c : {
             Case{ 10, 40, 200, "on 40 127 ch10" },
             Case{ 0, 40, 5, "on 40 5" },
             Case{ 30, 40, 0, "off 40 ch16" },
             Case{ 1, 40, -4, "off 40" },
             Case{ 1, 128, 5, nullptr },
             Case{ 1, -1, 5, nullptr },
         })
    {
        r.router->sendNote(c.channel, c.note, c.velocity);
        const auto sent = notesSent(r);
        if (c.sent == nullptr)
            EXPECT_TRUE(sent.empty());
        else
            EXPECT_EQ(sent, std::vector<juce::String>{ c.sent });
    }
    r.router->openOutput("");
    r.router->sendNote(1, 40, 5);
    r.router->handleMessage(1, MidiMessage::noteOn(2, 50, (juce::uint8) 100));
    EXPECT_TRUE(notesSent(r).empty());
}

TEST(MidiRouter, PlaysTheEnginesOwnPlayers)
{
    corvel::Engine engine;
    corvel::Transport transport;
    auto ports = std::make_unique<corvel::test::FakeMidiPorts>();
    ports->inputs = { "Keys" };
    corvel::ui::MidiRouter router(transport, corvel::ui::MidiRouter::playersOf(engine), nullptr, std::move(ports));
    router.openInputs({ "Keys" });
    router.setKeyboardTarget(23);
    router.handleMessage(0, MidiMessage::noteOn(1, 61, (juce::uint8) 64));
    PlayerEvent e;
    ASSERT_TRUE(engine.player(23).events.pop(e));
    EXPECT_EQ(e.type, PlayerEvent::kNoteOn);
    EXPECT_TRUE(engine.player(23).isHeldNote(1));
}

TEST(MidiRouter, ArmedPlayerNotesAreRecorded)
{
    RouterRig r;
    r.router->openInputs({ "Keys" });
    r.router->setKeyboardTarget(8);
    r.transport.setTempo(120.0);
    r.transport.setPlaying(true);
    r.transport.applyPendingTempo();
    r.recorder.arm(r.transport, 8, false, 0, true, -1);
    r.recorder.update(r.transport);
    r.transport.setPosition(24000);
    r.router->handleMessage(0, MidiMessage::noteOn(1, 67, (juce::uint8) 127));
    r.router->keyboardNoteOn(0, 0.5f);
    r.transport.setPosition(48000);
    r.router->setKeyboardTarget(9); // another player: its notes are not recorded
    r.router->keyboardNoteOn(1, 0.5f);
    r.router->handleMessage(0, MidiMessage::noteOff(1, 67));
    std::vector<corvel::Note> notes;
    r.recorder.peek(r.transport, notes);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].semi, 7);
    EXPECT_DOUBLE_EQ(notes[0].start, 1.0);
    EXPECT_DOUBLE_EQ(notes[0].len, 1.0);
    EXPECT_EQ(notes[1].semi, 0);
    EXPECT_DOUBLE_EQ(notes[1].len, 1.0); // released by the change of target
}

TEST(MidiRouter, OpensAtMostEightInputsAndSaysWhichWereMissing)
{
    const juce::StringArray ten{ "in1", "in2", "in3", "in4", "in5", "in6", "in7", "in8", "in9", "in10" };
    struct Case
    {
        juce::StringArray asked;
        juce::String status;
        int opened;
    };
    for (const auto& c : {
             Case{ ten, "MIDI in: in1, in2, in3, in4, in5, in6, in7, in8", 8 },
             Case{ { "in1", "gone", "IN2", "stuck", "in2" }, "MIDI in: in1, in2  (not found: gone, IN2, stuck)", 2 },
             Case{ { "gone" }, "MIDI in: none  (not found: gone)", 0 },
             Case{ {}, "MIDI in: none", 0 },
         })
    {
        SCOPED_TRACE(c.status);
        juce::StringArray devices = ten;
        devices.add("stuck");
        RouterRig r(devices, {}, { "stuck" });
        MidiMatrix matrix;
        r.router->setMidiMatrix(&matrix);
        r.router->openInputs({ "in9" });
        EXPECT_EQ(r.router->openInputs(c.asked), c.status);
        EXPECT_EQ(r.router->openInputNames().size(), c.opened);
        EXPECT_EQ((int) r.log->started.size(), 1 + c.opened);
        EXPECT_EQ(r.log->stopped, std::vector<juce::String>{ "in9" }); // the earlier input was closed
        std::vector<std::string> expected;
        for (const auto& n : r.router->openInputNames())
            expected.push_back(n.toStdString());
        matrix.setLink(0, "in9", 0);
        EXPECT_TRUE(matrix.notConnected(0)); // the table follows what is open now
        EXPECT_EQ(matrix.indexOfDevice("in2"), c.opened >= 2 ? 1 : -1);
    }
}

TEST(MidiRouter, OpensOneOutputByExactName)
{
    RouterRig r({}, { "Synth", "Broken" }, { "Broken" });
    struct Case
    {
        juce::String name, status;
        bool open;
    };
    for (const auto& c : {
             Case{ "Synth", "MIDI out: Synth", true },
             Case{ "synth", "MIDI out: synth not found", false },
             Case{ "Broken", "MIDI out: could not open Broken", false },
             Case{ "Synth", "MIDI out: Synth", true },
             Case{ "", "MIDI out: none", false },
         })
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.router->openOutput(c.name), c.status);
        EXPECT_EQ(r.router->isOutputOpen(), c.open);
        EXPECT_EQ(r.router->outputName(), c.open ? c.name : juce::String());
        EXPECT_EQ(r.router->isTimerRunning(), c.open);
        EXPECT_EQ(r.log->outputThreadsRunning, c.open ? 1 : 0); // the old output's thread stopped
    }
}
