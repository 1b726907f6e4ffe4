// The MIDI map: what each binding makes of incoming messages, learning, and its file.

#include "FileBytes.h"
#include "TempAppData.h"
#include "corvel/midi/MidiMap.h"
#include "corvel/platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

using corvel::test::bytesOf;
using corvel::ui::MidiEncoding;
using corvel::ui::MidiMap;
using corvel::ui::MidiMapType;
using Event = MidiMap::Event;

namespace
{
Event cc(int number, int value, int channel = 1) { return { 0, channel, Event::kController, number, value, false }; }
Event noteOn(int note, int velocity = 100) { return { 0, 1, Event::kNote, note, velocity, false }; }
Event noteOff(int note) { return { 0, 1, Event::kNote, note, 0, true }; }

/** A map with one binding of "x" to CC 7 on any channel, shaped by `shape`. */
struct OneBinding
{
    MidiMap map;
    std::map<std::string, float> values{ { "x", 0.0f } };
    std::vector<MidiMap::Action> out;

    explicit OneBinding(const std::function<void(MidiMap::Binding&)>& shape, MidiMapType type = MidiMapType::Cc,
                        int number = 7)
    {
        MidiMap::Binding partial;
        partial.type = type;
        partial.number = number;
        map.assign(partial, "x");
        shape(*map.bindingAt(0));
    }

    /** The action's value, applied to "x" as the window would, or none. */
    std::optional<float> send(const Event& e)
    {
        map.handle(
            e, [&](const std::string& id) { return values[id]; }, out);
        if (out.empty())
            return std::nullopt;
        EXPECT_EQ(out.size(), 1u);
        values["x"] = out[0].value;
        return out[0].value;
    }
};
} // namespace

TEST(MidiMap, HandleTurnsEachMessageIntoWhatItsBindingSays)
{
    // Pickup: the knob moves up from 0 towards a control standing at 0.5.
    {
        OneBinding b([](MidiMap::Binding& x) { x.engaged = false; });
        b.values["x"] = 0.5f;
        for (int v = 0; v <= 61; ++v)
            ASSERT_FALSE(b.send(cc(7, v))) << v;
        float ghost = 0.0f;
        ASSERT_TRUE(b.map.pickupPosition("x", ghost));
        EXPECT_FLOAT_EQ(ghost, 61.0f / 127.0f);
        // 1.5 steps below 0.5 still passes in 32-bit floats.
        EXPECT_FLOAT_EQ(b.send(cc(7, 62)).value_or(-1.0f), 62.0f / 127.0f);
        EXPECT_FALSE(b.map.pickupPosition("x", ghost));
        for (int v : { 63, 100, 0 })
            EXPECT_FLOAT_EQ(b.send(cc(7, v)).value_or(-1.0f), v / 127.0f);
    }
    // The same coming down from the top.
    {
        OneBinding b([](MidiMap::Binding& x) { x.engaged = false; });
        b.values["x"] = 0.5f;
        for (int v = 127; v >= 66; --v)
            ASSERT_FALSE(b.send(cc(7, v))) << v;
        EXPECT_TRUE(b.send(cc(7, 65)));
    }
    // Jump, on a reversed range: the first value moves it, and the target falls as the knob rises.
    {
        OneBinding b([](MidiMap::Binding& x) {
            x.engaged = false;
            x.min = 0.8f;
            x.max = 0.2f;
        });
        b.map.takeoverJump = true;
        b.values["x"] = 0.5f;
        EXPECT_FLOAT_EQ(b.send(cc(7, 0)).value_or(-1.0f), 0.8f);
        EXPECT_FLOAT_EQ(b.send(cc(7, 127)).value_or(-1.0f), 0.2f);
    }
    // Relative encoders move the control by detents from where it stands.
    struct Relative
    {
        MidiEncoding encoding;
        int value;
        int steps;
    };
    for (const auto r : { Relative{ MidiEncoding::TwosComp, 1, 1 }, Relative{ MidiEncoding::TwosComp, 127, -1 },
                          Relative{ MidiEncoding::TwosComp, 64, -64 }, Relative{ MidiEncoding::SignedBit, 65, -1 },
                          Relative{ MidiEncoding::BinOffset, 63, -1 }, Relative{ MidiEncoding::BinOffset, 64, 0 } })
    {
        SCOPED_TRACE(::testing::Message() << int(r.encoding) << " " << r.value);
        OneBinding b([&](MidiMap::Binding& x) {
            x.engaged = false; // relative bindings never wait for pickup
            x.encoding = r.encoding;
        });
        b.values["x"] = 0.75f;
        EXPECT_FLOAT_EQ(b.send(cc(7, r.value)).value_or(-1.0f), 0.75f + r.steps / 128.0f);
    }
    // A momentary pad on a Press target: the press gives its top, the release its bottom, which
    // a Press target ignores.
    {
        OneBinding b([](MidiMap::Binding& x) { x.press = MidiMap::kPressMomentary; }, MidiMapType::Note, 36);
        EXPECT_EQ(b.send(noteOn(36)), 1.0f);
        EXPECT_TRUE(b.out[0].fromNote);
        EXPECT_EQ(b.send(noteOff(36)), 0.0f);
        EXPECT_FALSE(b.send(noteOn(37)));
    }
    // A toggle pad on a Toggle target at 0: on, then off; releases do nothing.
    {
        OneBinding b([](MidiMap::Binding&) {}, MidiMapType::Note, 36);
        EXPECT_EQ(b.send(noteOn(36)), 1.0f);
        EXPECT_FALSE(b.send(noteOff(36)));
        EXPECT_EQ(b.send(noteOn(36)), 0.0f);
    }
}

TEST(MidiMap, MatchingChecksChannelAndTheNamedInput)
{
    MidiMap map;
    map.setDeviceNames({ "Keys", "Pads" });
    MidiMap::Binding partial;
    partial.number = 10;
    partial.channel = 3;
    map.assign(partial, "on ch3");
    partial.channel = 0;
    partial.device = "Pads";
    map.assign(partial, "on Pads");
    partial.device = "Unplugged";
    map.assign(partial, "on Unplugged");

    struct Case
    {
        Event e;
        std::vector<std::string> targets;
    };
    for (const auto& c :
         { Case{ { 0, 3, Event::kController, 10, 5, false }, { "on ch3" } },
           Case{ { 1, 3, Event::kController, 10, 5, false }, { "on ch3", "on Pads" } },
           Case{ { 1, 4, Event::kController, 10, 5, false }, { "on Pads" } },
           Case{ { -1, 4, Event::kController, 10, 5, false }, {} },
           Case{ { 1, 4, Event::kController, 11, 5, false }, {} }, Case{ { 1, 4, Event::kNote, 10, 5, false }, {} } })
    {
        std::vector<MidiMap::Action> out;
        EXPECT_EQ(map.handle(c.e, nullptr, out), ! c.targets.empty());
        std::vector<std::string> got;
        for (const auto& a : out)
            got.push_back(a.target);
        EXPECT_EQ(got, c.targets) << c.e.device << " ch" << c.e.channel;
    }
}

TEST(MidiMap, LearningBindsTheFirstMessageThatIsNotARelease)
{
    MidiMap map;
    map.setDeviceNames({ "Keys", "Pads" });
    map.setDiscreteTest([](const std::string& id) { return id == "t.play"; });
    std::vector<MidiMap::Action> out;

    map.startLearn("t.play");
    EXPECT_TRUE(map.learnArmed());
    EXPECT_TRUE(map.handle(noteOff(40), nullptr, out));
    EXPECT_TRUE(map.learning());
    EXPECT_TRUE(map.bindings().empty());

    EXPECT_TRUE(map.handle({ 1, 10, Event::kNote, 60, 90, false }, nullptr, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(map.learning());
    EXPECT_FALSE(map.learnArmed());
    EXPECT_EQ(map.learnTarget(), "");
    ASSERT_EQ(map.bindings().size(), 1u);
    const auto& pad = map.bindings()[0];
    EXPECT_EQ(pad.device, "Pads");
    EXPECT_EQ(pad.type, MidiMapType::Note);
    EXPECT_TRUE(pad.engaged);
    EXPECT_TRUE(pad.discrete);
    EXPECT_EQ(map.bindingLabel("t.play"), "C3 ch10");
    EXPECT_TRUE(map.isNoteBound(1, 60));
    EXPECT_FALSE(map.isNoteBound(0, 60));

    map.startLearn("m.vol");
    map.handle({ 0, 3, Event::kPitchBend, 0, 8192, false }, nullptr, out);
    EXPECT_EQ(map.bindingLabel("m.vol"), "BEND ch3");
    EXPECT_EQ(map.bindingAt(1)->number, 0);
    EXPECT_FALSE(map.bindingAt(1)->discrete);

    // A second learn of a target replaces its binding; the note is then free for the players.
    map.startLearn("t.play");
    map.handle({ 0, 0, Event::kController, 74, 1, false }, nullptr, out);
    ASSERT_EQ(map.bindings().size(), 2u);
    EXPECT_EQ(map.bindingAt(1)->target, "t.play");
    EXPECT_EQ(map.bindingLabel("t.play"), "CC 74");
    EXPECT_FALSE(map.isNoteBound(1, 60));

    // Cancelling changes no binding.
    map.startLearn("m.vol");
    map.cancelLearn();
    EXPECT_FALSE(map.learnArmed());
    map.handle(cc(1, 1), nullptr, out);
    EXPECT_EQ(map.bindingLabel("m.vol"), "BEND ch3");

    struct Name
    {
        int note;
        const char* text;
    };
    for (const auto n : { Name{ 0, "C-2" }, Name{ 60, "C3" }, Name{ 61, "C#3" }, Name{ 127, "G8" } })
        EXPECT_EQ(MidiMap::noteName(n.note), n.text);
    MidiMap::Binding press;
    press.type = MidiMapType::Pressure;
    EXPECT_EQ(MidiMap::describe(press), "PRESS");
}

TEST(MidiMap, TheNoteMaskFollowsTheBindingsAndTheOpenInputs)
{
    MidiMap map;
    MidiMap::Binding partial;
    partial.type = MidiMapType::Note;
    partial.number = 127;
    map.assign(partial, "any");
    partial.number = 5;
    partial.device = "Pads";
    map.assign(partial, "pads");
    for (int d = 0; d < MidiMap::kDevices; ++d)
        EXPECT_TRUE(map.isNoteBound(d, 127));
    EXPECT_FALSE(map.isNoteBound(0, 5)); // "Pads" is not open yet
    map.setDeviceNames({ "Keys", "Pads" });
    EXPECT_TRUE(map.isNoteBound(1, 5));
    EXPECT_FALSE(map.isNoteBound(0, 5));
    for (auto [d, n] : { std::pair{ -1, 5 }, { 8, 5 }, { 1, 128 }, { 1, -1 } })
        EXPECT_FALSE(map.isNoteBound(d, n));
    map.removeTarget("any");
    EXPECT_FALSE(map.isNoteBound(0, 127));
    map.removeAt(5);
    map.removeAt(0);
    EXPECT_FALSE(map.isNoteBound(1, 5));
}

TEST(MidiMap, TheFileRoundTripsByteForByte)
{
    corvel::test::TempAppData dir;
    MidiMap a;
    a.takeoverJump = true;
    a.setPadSize(2, 8);
    a.setDeviceNames({ "Keys é" });
    a.startLearn("s0.vol");
    std::vector<MidiMap::Action> out;
    a.handle({ 0, 2, Event::kController, 74, 3, false }, nullptr, out);
    MidiMap::Binding partial;
    partial.type = MidiMapType::Note;
    partial.number = 36;
    a.assign(partial, "t.play");
    auto& pad = *a.bindingAt(1);
    pad.min = 0.8f;
    pad.max = 0.1f;
    pad.invert = true;
    pad.encoding = MidiEncoding::SignedBit;
    pad.press = MidiMap::kPressMomentary;
    pad.step = 0.25f;
    ASSERT_TRUE(a.save());

    const auto file = dir.appData().getChildFile("midi-map.json");
    EXPECT_EQ(MidiMap::file(), file);
    EXPECT_FALSE(file.getSiblingFile("midi-map.json.tmp").exists());
    const auto text = bytesOf(file);
    EXPECT_TRUE(text.contains("\r\n"));
    EXPECT_FALSE(text.replace("\r\n", "").containsAnyOf("\r\n"));
    const auto jq
        = juce::String("jq -e '(keys_unsorted == [\"takeover\", \"padRows\", \"padCols\", \"bindings\"])"
                       " and .takeover == \"jump\" and .padRows == 2 and .padCols == 8"
                       " and (.bindings[0] | keys_unsorted) == [\"target\", \"device\", \"channel\", \"type\","
                       " \"number\", \"min\", \"max\", \"invert\", \"encoding\", \"press\", \"step\"]"
                       " and .bindings[0].device == \"Keys \\u00e9\" and .bindings[0].type == \"cc\""
                       " and .bindings[0].press == \"toggle\" and .bindings[0].step == 0.0078125"
                       " and .bindings[1].type == \"note\" and .bindings[1].encoding == \"signed-bit\""
                       " and .bindings[1].press == \"momentary\" and .bindings[1].invert'")
          + " " + file.getFullPathName().quoted('\'') + " > /dev/null";
    EXPECT_EQ(std::system(jq.toRawUTF8()), 0) << jq << "\n" << text;

    MidiMap b;
    b.setDeviceNames({ "Keys é" });
    b.load();
    EXPECT_TRUE(b.loaded());
    ASSERT_EQ(b.bindings().size(), 2u);
    EXPECT_EQ(b.bindingAt(1)->min, 0.8f);
    EXPECT_TRUE(b.bindingAt(1)->engaged); // loaded under jump takeover
    EXPECT_TRUE(b.isNoteBound(3, 36));
    ASSERT_TRUE(b.save());
    EXPECT_EQ(bytesOf(file), text);

    // A failed replace keeps the old file.
    b.clearAll();
    corvel::platform::testing::failNextReplaces(1);
    EXPECT_FALSE(b.save());
    EXPECT_EQ(bytesOf(file), text);
    EXPECT_FALSE(file.getSiblingFile("midi-map.json.tmp").exists());
}

TEST(MidiMap, LoadingClampsWhatItReadsAndKeepsTheMapForAnythingButAnObject)
{
    corvel::test::TempAppData dir;
    dir.appData().createDirectory();
    const auto file = dir.appData().getChildFile("midi-map.json");
    file.replaceWithText(R"({"takeover": "Jump", "padRows": 0, "padCols": 12, "bindings": [
        {"target": "m.vol", "channel": 99, "type": "CC", "number": 300, "min": -2, "max": 1e300,
         "encoding": "twos-comp", "press": "Momentary", "step": 2},
        {"device": "Keys", "number": 1}, {"target": ""}, 7, [],
        {"target": "t.play", "type": "note", "number": 40, "step": 0}]})");
    MidiMap m;
    m.setDiscreteTest([](const std::string& id) { return id == "t.play"; });
    m.load();
    EXPECT_FALSE(m.takeoverJump); // words count with their case
    EXPECT_EQ(m.padRows(), 1);
    EXPECT_EQ(m.padCols(), 8);
    ASSERT_EQ(m.bindings().size(), 2u);
    const auto& vol = *m.bindingAt(0);
    EXPECT_EQ(vol.target, "m.vol");
    EXPECT_EQ(vol.channel, 16);
    EXPECT_EQ(vol.type, MidiMapType::Cc);
    EXPECT_EQ(vol.number, 127);
    EXPECT_EQ(vol.min, 0.0f);
    EXPECT_EQ(vol.max, 1.0f);
    EXPECT_EQ(vol.encoding, MidiEncoding::TwosComp);
    EXPECT_EQ(vol.press, MidiMap::kPressToggle);
    EXPECT_EQ(vol.step, 0.5f);
    EXPECT_FALSE(vol.engaged);
    EXPECT_FALSE(vol.discrete);
    EXPECT_TRUE(m.bindingAt(1)->discrete);
    EXPECT_EQ(m.bindingAt(1)->step, MidiMap::kMinStep);
    EXPECT_TRUE(m.isNoteBound(0, 40));

    // Nested far too deep for a recursive parser: refused, not followed.
    const auto deep = "{\"bindings\": " + juce::String::repeatedString("[", 200000) + "}";
    for (const juce::String& bad : { juce::String("not json {"), juce::String("[{\"target\": \"a\"}]"),
                                     juce::String("\"text\""), juce::String(), deep })
    {
        file.replaceWithText(bad);
        m.load();
        EXPECT_EQ(m.bindings().size(), 2u) << bad.substring(0, 20);
        EXPECT_EQ(m.padCols(), 8) << bad.substring(0, 20);
    }
    file.deleteFile();
    MidiMap fresh;
    fresh.load();
    EXPECT_FALSE(fresh.loaded());
    EXPECT_EQ(fresh.padRows(), 4);
}
