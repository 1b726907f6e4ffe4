// The MIDI input thread plays notes, controllers and clock into the router while the message
// thread plays the computer keyboard, edits routes, drains the learn ring, records and opens and
// closes the output, and the audio thread takes the players' events and schedules clock ticks.
// Run under ThreadSanitizer by tools/test.sh.

#include "RouterRig.h"
#include "corvel/midi/MapEventRing.h"
#include "corvel/midi/MidiMap.h"
#include "corvel/midi/MidiMatrix.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using corvel::PlayerEvent;
using corvel::test::RouterRig;
using corvel::ui::MidiMap;
using corvel::ui::MidiMatrix;
using juce::MidiMessage;

TEST(MidiRouterStress, InputThreadAgainstMessageAndAudioThreads)
{
    RouterRig r;
    MidiMatrix matrix;
    MidiMap map;
    r.router->setMidiMatrix(&matrix);
    r.router->setMidiMap(&map);
    ASSERT_EQ(r.router->openInputs({ "Keys", "Pads" }), "MIDI in: Keys, Pads");
    r.router->openOutput("Synth");
    r.router->echoNotes = true;
    r.router->setSendClock(true);
    r.router->setFollowClock(true);
    r.transport.setPlaying(true);

    std::atomic<bool> done{ false };
    std::atomic<int> audioEvents{ 0 };
    std::atomic<int> messageRounds{ 0 };
    std::atomic<int> audioBlocks{ 0 };

    std::thread midi([&] {
        // Runs until the other two threads have been busy alongside it for a while.
        for (int i = 0; i < 20000 || messageRounds.load() < 500 || audioBlocks.load() < 500; ++i)
        {
            const int device = i % 2;
            const int note = 40 + i % 40;
            const int controller = i % 120;
            r.router->handleMessage(device, MidiMessage::noteOn(1 + i % 16, note, (juce::uint8)(1 + i % 127)));
            r.router->handleMessage(
                device, MidiMessage::controllerEvent(1 + controller % 16, controller, (controller * 7) % 128));
            r.router->handleMessage(device, MidiMessage::noteOff(1 + i % 16, note));
            r.clock->store(r.clock->load() + 1000.0 / 48.0);
            r.router->handleMessage(device, MidiMessage::midiClock());
            if (i % 5000 == 4999)
                r.router->handleMessage(device, MidiMessage::midiStart());
        }
        done = true;
    });

    std::thread audio([&] {
        int64_t blockStart = 0;
        while (! done)
        {
            r.transport.applyPendingTempo();
            PlayerEvent e;
            for (int p = 0; p < corvel::kPlayerCount; ++p)
                while (r.player(p).events.pop(e))
                    audioEvents.fetch_add(1);
            r.router->scheduleClockTicks(blockStart, 256, 48000.0);
            blockStart = r.transport.position.load();
            r.transport.advance(256);
            audioBlocks.fetch_add(1);
            std::this_thread::yield();
        }
    });

    int popped = 0;
    bool eventsWhole = true;
    std::vector<corvel::Note> seen;
    for (int round = 0; ! done; ++round)
    {
        r.router->keyboardNoteOn(round % 24 - 12, 0.7f);
        matrix.setLink(round % 24, round % 3 == 0 ? "Pads" : "", round % 17);
        if (round % 7 == 0)
            matrix.clearLink((round / 7) % 24);
        matrix.setDefaultDevice(round % 2 ? "Keys" : "Pads");
        matrix.decayActivity();
        if (round % 11 == 0)
            map.startLearn("learnt");
        else
            map.cancelLearn();
        const std::string pad = "pad" + std::to_string(round % 40);
        if (round % 3 == 0)
        {
            MidiMap::Binding note;
            note.type = corvel::ui::MidiMapType::Note;
            note.number = 40 + round % 40;
            note.device = round % 2 ? "Pads" : "Keys";
            map.assign(note, pad);
        }
        else
        {
            map.removeTarget(pad);
        }
        r.router->setKeyboardTarget(round % 5);
        r.router->keyboardNoteOff(round % 24 - 12);
        if (round % 50 == 0)
            r.recorder.arm(r.transport, round % 5, false, 0, true, -1);
        r.recorder.update(r.transport);
        r.recorder.peek(r.transport, seen);

        MidiMap::Event e;
        while (r.router->popMapEvent(e))
        {
            ++popped;
            if (e.type == MidiMap::Event::kController)
                eventsWhole = eventsWhole && e.value == (e.number * 7) % 128 && e.channel == 1 + e.number % 16;
        }
        r.router->timerCallback();
        if (round % 200 == 100)
            r.router->openOutput(round % 400 == 100 ? "" : "Synth");
        r.router->sendNote(1, 60, round % 2 ? 100 : 0);
        r.log->takeSent();
        messageRounds.fetch_add(1);
        std::this_thread::yield();
    }
    midi.join();
    audio.join();

    EXPECT_TRUE(eventsWhole);
    EXPECT_GT(popped, 0);
    EXPECT_GT(audioEvents.load(), 0);
}

TEST(MidiRouterStress, TheLearnRingNeverHandsOutATornOrRepeatedEvent)
{
    corvel::ui::MapEventRing ring;
    std::atomic<bool> done{ false };
    constexpr int kEvents = 400000;
    std::thread producer([&] {
        for (int i = 0; i < kEvents; ++i)
            ring.push({ i % 8, 1 + i % 16, i % 4, i % 128, i, (i & 1) != 0 });
        done = true;
    });

    int last = -1, taken = 0;
    bool inOrder = true, whole = true;
    MidiMap::Event e;
    for (;;)
    {
        const bool finished = done.load();
        while (ring.pop(e))
        {
            ++taken;
            inOrder = inOrder && e.value > last;
            last = e.value;
            const int i = e.value;
            whole = whole && e.device == i % 8 && e.channel == 1 + i % 16 && e.type == i % 4 && e.number == i % 128
                    && e.release == ((i & 1) != 0);
            if (taken % 2048 == 0) // fall behind now and then, so the producer laps the reader
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (finished)
            break;
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_TRUE(whole);
    EXPECT_EQ(last, kEvents - 1);
    EXPECT_GT(taken, 0);
}
