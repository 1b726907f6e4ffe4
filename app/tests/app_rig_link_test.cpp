// The main window's link to the rig: what it wires at start and what each timer tick does.
// The router runs on fake MIDI ports; no device plays.

#include "FakeMidiPorts.h"
#include "TempAppData.h"
#include "mainwindow/RigLink.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace
{
using corvel::PlayerEvent;
using juce::MidiMessage;

struct LinkRig : public corvel::Rig
{
    explicit LinkRig(std::unique_ptr<corvel::test::FakeMidiPorts> ports) : Rig(std::move(ports)) {}
    juce::String statusText() const override { return "no audio device"; }
    int activeInputChannels() const override { return inputs; }
    int inputs = 2;
};

std::unique_ptr<corvel::test::FakeMidiPorts> fakePorts(std::shared_ptr<corvel::test::MidiPortLog>* log = nullptr)
{
    auto ports = std::make_unique<corvel::test::FakeMidiPorts>();
    ports->inputs = { "Keys", "Pads" };
    ports->outputs = { "Synth" };
    if (log != nullptr)
        *log = ports->log;
    return ports;
}

std::vector<PlayerEvent> drain(corvel::Rig& rig, int player)
{
    std::vector<PlayerEvent> out;
    PlayerEvent e;
    while (rig.engine.player(player).events.pop(e))
        out.push_back(e);
    return out;
}

int clockTicksSent(corvel::test::MidiPortLog& log)
{
    int ticks = 0;
    for (const auto& sent : log.takeSent())
        ticks += sent.message.getRawData()[0] == 0xF8 ? 1 : 0;
    return ticks;
}

void renderBlocks(corvel::Rig& rig, int blocks)
{
    std::vector<float> left(256), right(256);
    for (int b = 0; b < blocks; ++b)
    {
        rig.renderBlock(nullptr, 0, left.data(), right.data(), 256, nullptr, nullptr);
        rig.transport.advance(256);
    }
}

TEST(RigLink, StartUpOpensTheSavedInputsAndWiresTheRouter)
{
    corvel::test::TempAppData appData;
    {
        corvel::ui::MidiMatrix midi;
        midi.setDevices({ "Keys", "Gone" });
        midi.setLink(3, "Keys", 2);
        ASSERT_TRUE(midi.save());
        corvel::ui::InputMatrix inputs;
        inputs.setLink(4, { 1, false });
        ASSERT_TRUE(inputs.save());
    }
    std::shared_ptr<corvel::test::MidiPortLog> log;
    LinkRig rig(fakePorts(&log));
    auto link = std::make_unique<RigLink>(rig);

    EXPECT_EQ(link->midiInStatus(), "MIDI in: Keys  (not found: Gone)");
    EXPECT_EQ(rig.inputMatrix.route(4), (corvel::ui::ChannelPair{ 1, false }))
        << "the device's inputs are known at once";

    // A note on the saved device and channel plays the routed player.
    rig.midiRouter.handleMessage(0, MidiMessage::noteOn(2, 64, (juce::uint8) 100));
    const auto events = drain(rig, 3);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, PlayerEvent::kNoteOn);
    EXPECT_FLOAT_EQ(events[0].b, 4.0f);

    // Controllers reach the map's ring only once the map is attached; the tick hands them on,
    // oldest first, and empties the ring even without a taker.
    corvel::ui::MidiMap::Event event;
    rig.midiRouter.handleMessage(0, MidiMessage::controllerEvent(1, 7, 89));
    EXPECT_FALSE(rig.midiRouter.popMapEvent(event));
    link->attachMap();
    rig.midiRouter.handleMessage(0, MidiMessage::controllerEvent(1, 7, 90));
    rig.midiRouter.handleMessage(0, MidiMessage::controllerEvent(1, 8, 91));
    std::vector<int> taken;
    link->onMapEvent = [&taken](const corvel::ui::MidiMap::Event& e) { taken.push_back(e.number); };
    link->tick(true);
    EXPECT_EQ(taken, (std::vector<int>{ 7, 8 }));
    link->onMapEvent = nullptr;
    rig.midiRouter.handleMessage(0, MidiMessage::controllerEvent(1, 7, 92));
    link->tick(true);
    EXPECT_FALSE(rig.midiRouter.popMapEvent(event));
    EXPECT_TRUE(drain(rig, 3).empty());

    // Every block schedules the MIDI clock; the link takes its callback with it when it goes.
    rig.prepareForDevice(48000.0, 256, 0, 0);
    ASSERT_EQ(rig.midiRouter.openOutput("Synth"), "MIDI out: Synth");
    rig.midiRouter.setSendClock(true);
    rig.transport.setTempo(120.0);
    rig.transport.setPlaying(true);
    renderBlocks(rig, 94); // one beat at 120 BPM
    rig.midiRouter.timerCallback();
    EXPECT_GE(clockTicksSent(*log), 24);

    link.reset();
    renderBlocks(rig, 94);
    rig.midiRouter.timerCallback();
    EXPECT_EQ(clockTicksSent(*log), 0);
}

TEST(RigLink, EachTickTakesBackReturnsAndKeepsTablesAndKeysInStep)
{
    corvel::test::TempAppData appData;
    LinkRig rig(fakePorts());
    RigLink link(rig);

    // What the audio thread handed back is released on the next tick.
    auto sample = std::make_shared<const corvel::SampleData>("old", "/old.wav", std::vector<float>(16),
                                                             std::vector<float>(16), 48000.0f);
    ASSERT_TRUE(rig.engine.player(7).sampleOut.push(corvel::SamplePtr(sample)));
    auto launch = std::make_unique<corvel::SceneLaunch>();
    ASSERT_TRUE(rig.engine.launchOut.push(std::move(launch)));
    EXPECT_EQ(sample.use_count(), 2);
    link.tick(true);
    EXPECT_EQ(sample.use_count(), 1);
    EXPECT_EQ(rig.engine.popReturnedLaunch(), nullptr);

    // The device's input count reaches the table on every fifth tick.
    EXPECT_EQ(rig.inputMatrix.channelCount(), 2);
    rig.inputs = 4;
    for (int t = 2; t <= 4; ++t)
        link.tick(true);
    EXPECT_EQ(rig.inputMatrix.channelCount(), 2);
    link.tick(true);
    EXPECT_EQ(rig.inputMatrix.channelCount(), 4);

    // Keys held on the computer keyboard let go when another program takes the focus.
    rig.midiRouter.setKeyboardTarget(6);
    rig.midiRouter.keyboardNoteOn(0, 0.8f);
    drain(rig, 6);
    link.tick(true);
    EXPECT_TRUE(drain(rig, 6).empty());
    link.tick(false);
    const auto released = drain(rig, 6);
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].type, PlayerEvent::kNoteOff);
    EXPECT_FALSE(rig.engine.player(6).isHeldNote(0));
    link.tick(false);
    EXPECT_TRUE(drain(rig, 6).empty());

    // A one-bar note take starts and ends with the transport as the ticks follow it.
    rig.prepareForDevice(48000.0, 256, 0, 0);
    rig.transport.setTempo(120.0);
    rig.inputRecorder.arm(rig.transport, 2, false, 1, true, -1);
    rig.transport.setPlaying(true);
    renderBlocks(rig, 1);
    link.tick(true);
    EXPECT_EQ(rig.inputRecorder.state(), corvel::InputRecorder::kRecording);
    rig.midiRouter.noteOnToPlayer(2, 0, 1.0f);
    renderBlocks(rig, 2 * 96000 / 256); // past the bar and the latency
    EXPECT_FALSE(rig.inputRecorder.isTakeReady());
    link.tick(true);
    EXPECT_TRUE(rig.inputRecorder.isTakeReady());
}

TEST(RigLink, TestHooksGlueInputsAndMidiChannels)
{
    corvel::ui::InputMatrix inputs;
    inputs.setChannelCount(8);
    RigLink::applyInputGlue(inputs, "1:3, 2:1+ ,x:2, 25:1, 3:0, 4:65, 6:abc, 5:2+");
    const struct
    {
        int player;
        corvel::ui::ChannelPair route;
        bool heard;
    } inputCases[] = {
        { 0, { 2, false }, true }, { 1, { 0, true }, true }, { 4, { 1, true }, true },
        { 2, {}, false },          { 3, {}, false },         { 5, {}, false }, // these keep following the default
    };
    for (const auto& c : inputCases)
    {
        EXPECT_EQ(inputs.followsDefault(c.player), ! c.heard) << c.player;
        if (c.heard)
        {
            EXPECT_EQ(inputs.route(c.player), c.route) << c.player;
        }
        EXPECT_EQ(inputs.isHeard(c.player), c.heard) << c.player;
    }

    corvel::ui::MidiMatrix midi;
    RigLink::applyMidiGlue(midi, "1:10, 2:*, 3:0, 4:17, 30:1, 5:x, 6");
    RigLink::applyFakeMidiInputs(midi, "Keys, Pads");
    const struct
    {
        int player;
        bool on;
        int channel;
    } midiCases[]
        = { { 0, true, 10 }, { 1, true, 0 }, { 2, false, 0 }, { 3, false, 0 }, { 4, false, 0 }, { 5, false, 0 } };
    for (const auto& c : midiCases)
    {
        EXPECT_EQ(midi.isOn(c.player), c.on) << c.player;
        if (c.on)
        {
            EXPECT_EQ(midi.channel(c.player), c.channel) << c.player;
            EXPECT_EQ(midi.device(c.player), "") << c.player;
            EXPECT_EQ(midi.route(c.player).device, 0) << "the default device is the first open one";
        }
    }
    EXPECT_EQ(midi.indexOfDevice("Pads"), 1);

    // Read at start, a glued input stays heard through the timer's reports of the same device.
    corvel::test::TempAppData appData;
    setenv("CORVEL_GLUE", "1:1+", 1);
    LinkRig rig(fakePorts());
    RigLink link(rig);
    unsetenv("CORVEL_GLUE");
    for (int t = 0; t < 2 * RigLink::kChannelCountTicks; ++t)
        link.tick(true);
    EXPECT_EQ(rig.inputMatrix.route(0), (corvel::ui::ChannelPair{ 0, true }));
    EXPECT_TRUE(rig.inputMatrix.isHeard(0));
}
} // namespace
