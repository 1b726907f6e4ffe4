// The registry on real widgets: how each kind of target reads and drives its control.

#include "support/WidgetTesting.h"

#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/widgets/Fader.h"
#include "corvel/ui/widgets/HFader.h"
#include "corvel/ui/widgets/IconButton.h"
#include "corvel/ui/widgets/Knob.h"
#include "corvel/ui/widgets/NumField.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/SelectField.h"
#include "corvel/ui/widgets/ViewChip.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvel::ui;
const juce::Colour kColour(0xff559ef1);

TEST(MapRegistry, ReRegisteringAnIdKeepsItsPlaceAndTakesTheNewTarget)
{
    MapRegistry registry;
    Pill first("A", kColour), second("B", kColour);
    int firstClicks = 0, secondClicks = 0;
    first.onClick = [&] { ++firstClicks; };
    second.onClick = [&] { ++secondClicks; };

    registry.addPress("t.play", "OLD", "G", first);
    registry.addAction("g.up", "UP", "SCENES GRID", [] {});
    registry.addToggle("t.play", "PLAY / STOP", "TRANSPORT", second);

    ASSERT_EQ(registry.targets().size(), 2u);
    const auto& t = registry.targets()[0];
    EXPECT_EQ(t.id, "t.play");
    EXPECT_EQ(t.name, "PLAY / STOP");
    EXPECT_EQ(t.group, "TRANSPORT");
    EXPECT_EQ(t.kind, MapTargetKind::Toggle);
    EXPECT_EQ(t.control, &second);
    EXPECT_EQ(registry.findByControl(&first), nullptr);
    EXPECT_EQ(registry.findByControl(&second), &t);

    registry.set("t.play", 1.0f);
    EXPECT_EQ(firstClicks, 0);
    EXPECT_EQ(secondClicks, 1);
}

TEST(MapRegistry, ContinuousTargetsScaleAndClampIntoTheWidgetsRange)
{
    Knob knob("CUT", -1.0f, 1.0f, 0.0f, kColour);
    Knob flat("FLAT", 3.0f, 3.0f, 3.0f, kColour);
    Fader fader(kColour);
    HFader hfader("VOL", kColour);
    NumField field(40.0f, 300.0f, 0.3f, kColour);
    MapRegistry registry;
    registry.addKnob("k", "K", "G", knob);
    registry.addKnob("flat", "F", "G", flat);
    registry.addFader("f", "F", "G", fader);
    registry.addFader("h", "H", "G", hfader);
    registry.addNum("n", "N", "G", field);
    std::vector<float> heard;
    knob.onChange = [&](float v) { heard.push_back(v); };

    struct Case
    {
        const char* id;
        float sent;
        std::function<float()> widget;
        float expectedWidget, expectedValue;
    };
    const Case cases[] = {
        { "k", 0.75f, [&] { return knob.getValue(); }, 0.5f, 0.75f },
        { "k", 1.7f, [&] { return knob.getValue(); }, 1.0f, 1.0f },
        { "k", -3.0f, [&] { return knob.getValue(); }, -1.0f, 0.0f },
        { "flat", 0.6f, [&] { return flat.getValue(); }, 3.0f, 0.0f },
        { "f", 1.7f, [&] { return fader.getValue(); }, 1.0f, 1.0f },
        { "h", 0.25f, [&] { return hfader.getValue(); }, 0.25f, 0.25f },
        { "n", 0.5f, [&] { return field.getValue(); }, 170.0f, 0.5f },
    };
    for (const auto& c : cases)
    {
        registry.set(c.id, c.sent);
        EXPECT_FLOAT_EQ(c.widget(), c.expectedWidget) << c.id << " " << c.sent;
        EXPECT_FLOAT_EQ(registry.value(c.id), c.expectedValue) << c.id << " " << c.sent;
        EXPECT_FALSE(registry.isDiscrete(c.id));
    }
    EXPECT_EQ(heard, (std::vector<float>{ 0.5f, 1.0f, -1.0f })); // the knob's own callback ran each time
}

TEST(MapRegistry, ChoiceTargetsRoundToTheNearestItem)
{
    SelectField three(kColour), one(kColour), none(kColour);
    three.setItems({ "minor", "major", "dorian" });
    one.setItems({ "only" });
    MapRegistry registry;
    registry.addChoice("three", "3", "G", three);
    registry.addChoice("one", "1", "G", one);
    registry.addChoice("none", "0", "G", none);
    std::vector<int> picked;
    three.onChange = [&](int i) { picked.push_back(i); };
    none.onChange = [&](int i) { picked.push_back(100 + i); };

    const std::pair<float, int> steps[] = { { 0.24f, 0 }, { 0.25f, 1 }, { 0.75f, 2 }, { 0.9f, 2 }, { 0.0f, 0 } };
    for (const auto& [v, index] : steps)
    {
        registry.set("three", v);
        EXPECT_EQ(three.getSelected(), index) << v;
    }
    EXPECT_EQ(picked, (std::vector<int>{ 1, 2, 0 })); // an equal index calls nothing
    EXPECT_FLOAT_EQ(registry.value("three"), 0.0f);
    three.setSelected(1);
    EXPECT_FLOAT_EQ(registry.value("three"), 0.5f);

    registry.set("one", 0.9f);
    EXPECT_EQ(one.getSelected(), 0);
    EXPECT_FLOAT_EQ(registry.value("one"), 0.0f);
    none.setSelected(-1);
    registry.set("none", 1.0f);
    EXPECT_EQ(none.getSelected(), -1);
    EXPECT_EQ(picked.size(), 3u);
}

TEST(MapRegistry, TogglesFollowTheOnStatePressesAndActionsFireAtHalfAndAbove)
{
    Pill pill("ON", kColour);
    ViewChip chip("WAVE", kColour);
    IconButton button("x", 15.0f, kColour);
    int pillClicks = 0, chipClicks = 0, buttonClicks = 0, actions = 0;
    pill.onClick = [&] {
        ++pillClicks;
        pill.setLit(! pill.isLit());
    };
    chip.onClick = [&] { ++chipClicks; };
    button.onClick = [&] { ++buttonClicks; };
    pill.setLit(true);

    MapRegistry registry;
    registry.addToggle("pill", "P", "G", pill);
    registry.addPress("chip", "C", "G", chip);
    registry.addToggle("button", "B", "G", button);
    registry.addAction("act", "A", "G", [&] { ++actions; });

    registry.set("pill", 0.8f); // already on
    EXPECT_EQ(pillClicks, 0);
    registry.set("pill", 0.2f);
    EXPECT_EQ(pillClicks, 1);
    EXPECT_FALSE(pill.isLit());
    EXPECT_FLOAT_EQ(registry.value("pill"), 0.0f);

    registry.set("chip", 0.3f);
    registry.set("chip", 0.5f);
    chip.on = true;
    registry.set("chip", 0.5f); // a press fires whatever the state
    EXPECT_EQ(chipClicks, 2);
    EXPECT_FLOAT_EQ(registry.value("chip"), 1.0f);

    registry.set("button", 1.0f);
    button.lit = true;
    registry.set("button", 1.0f);
    EXPECT_EQ(buttonClicks, 1);

    registry.set("act", 0.4f);
    EXPECT_EQ(actions, 0);
    registry.set("act", 0.5f);
    registry.set("act", 1.0f);
    EXPECT_EQ(actions, 2);
    EXPECT_FLOAT_EQ(registry.value("act"), 0.0f);

    for (const char* id : { "pill", "chip", "button", "act" })
        EXPECT_TRUE(registry.isDiscrete(id)) << id;
    EXPECT_FALSE(registry.isDiscrete("nope"));
    EXPECT_EQ(registry.find("nope"), nullptr);
    registry.set("nope", 1.0f);
    EXPECT_FLOAT_EQ(registry.value("nope"), 0.0f);

    pill.onClick = nullptr; // an empty callback is skipped
    registry.set("pill", 1.0f);
    EXPECT_FALSE(pill.isLit());
}
} // namespace
