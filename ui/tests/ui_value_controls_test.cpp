#include "support/WidgetTesting.h"

#include "corvel/ui/widgets/Fader.h"
#include "corvel/ui/widgets/HFader.h"
#include "corvel/ui/widgets/Knob.h"
#include "corvel/ui/widgets/NumField.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace corvel::ui;
using corvel::test::mouseAt;
using P = juce::Point<float>;
const juce::Colour kColour(0xff8b7cff);
const auto kLeft = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
const auto kShift = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);

// The four setters share one contract; each row wraps one control.
struct Settable
{
    const char* name;
    std::function<std::unique_ptr<juce::Component>()> make;
    std::function<void(juce::Component&, float, bool)> set;
    std::function<float(juce::Component&)> get;
    std::function<void(juce::Component&, std::function<void(float)>)> listen;
    float lowest, highest;
};

template <typename W>
Settable settable(const char* name, std::function<std::unique_ptr<W>()> make, float lowest, float highest)
{
    return { name,
             [make] { return std::unique_ptr<juce::Component>(make().release()); },
             [](juce::Component& c, float v, bool n) { static_cast<W&>(c).setValue(v, n); },
             [](juce::Component& c) { return static_cast<W&>(c).getValue(); },
             [](juce::Component& c, std::function<void(float)> f) { static_cast<W&>(c).onChange = std::move(f); },
             lowest,
             highest };
}

TEST(ValueControls, SettersClampSkipNearlyEqualValuesAndNotifyOnlyWhenAsked)
{
    const Settable controls[] = {
        settable<Knob>(
            "Knob", [] { return std::make_unique<Knob>("CUT", -1.0f, 1.0f, 0.0f, kColour); }, -1.0f, 1.0f),
        settable<Fader>(
            "Fader", [] { return std::make_unique<Fader>(kColour); }, 0.0f, 1.0f),
        settable<HFader>(
            "HFader", [] { return std::make_unique<HFader>("VOL", kColour); }, 0.0f, 1.0f),
        settable<NumField>(
            "NumField", [] { return std::make_unique<NumField>(40.0f, 300.0f, 0.3f, kColour); }, 40.0f, 300.0f),
    };
    for (const auto& c : controls)
    {
        auto w = c.make();
        std::vector<float> heard;
        c.listen(*w, [&](float v) { heard.push_back(v); });

        c.set(*w, c.highest + 5.0f, true);
        EXPECT_EQ(c.get(*w), c.highest) << c.name;
        c.set(*w, c.highest * (1.0f + 1.0e-8f), true); // nearly equal: nothing
        c.set(*w, std::nanf(""), true);
        c.set(*w, c.lowest - 5.0f, false);
        EXPECT_EQ(c.get(*w), c.lowest) << c.name;
        ASSERT_EQ(heard.size(), 1u) << c.name;
        EXPECT_EQ(heard[0], c.highest);

        // An owner that echoes the value back from onChange ends after one round.
        int calls = 0;
        auto* raw = w.get();
        c.listen(*w, [&, raw](float v) {
            ++calls;
            c.set(*raw, v, true);
        });
        c.set(*w, (c.lowest + c.highest) / 2.0f, true);
        EXPECT_EQ(calls, 1) << c.name;
    }
}

TEST(ValueControls, KnobDragsByTheRangeOver160PixelsAndResets)
{
    const struct
    {
        float start, dy;
        bool shift, fast;
        float expected;
    } cases[] = {
        { 0.0f, -160, false, false, 1.0f },  { 0.5f, -160, false, false, 1.0f }, { 0.0f, -160, true, false, 0.25f },
        { 0.0f, -64, false, true, 1.0f },    { 0.0f, -64, true, true, 0.1f },    { 1.0f, 80, false, false, 0.5f },
        { 0.5f, -0.4f, false, false, 0.5f }, { 0.5f, 300, false, false, 0.0f },
    };
    for (const auto& c : cases)
    {
        Knob knob("DRV", 0.0f, 1.0f, 0.3f, kColour);
        knob.setSize(40, 50);
        knob.fastDrag = c.fast;
        knob.setValue(c.start, false);
        const auto mods = c.shift ? kShift : kLeft;
        knob.mouseDown(mouseAt(knob, { 20, 20 }, { 20, 20 }, mods));
        knob.mouseDrag(mouseAt(knob, { 20, 20 + c.dy / 2 }, { 20, 20 }, mods, 1, true));
        knob.mouseDrag(mouseAt(knob, { 20, 20 + c.dy }, { 20, 20 }, mods, 1, true));
        EXPECT_NEAR(knob.getValue(), c.expected, 1.0e-6f)
            << c.start << " by " << c.dy << (c.shift ? " shift" : "") << (c.fast ? " fast" : "");
    }

    Knob knob("DRV", 0.0f, 1.0f, 0.3f, kColour);
    knob.setValue(0.9f, false);
    int calls = 0;
    knob.onChange = [&](float) { ++calls; };
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    knob.mouseDown(mouseAt(knob, { 5, 5 }, { 5, 5 }, right));
    EXPECT_FLOAT_EQ(knob.getValue(), 0.3f);
    EXPECT_EQ(calls, 1);
    knob.setValue(0.7f, false);
    knob.mouseDoubleClick(mouseAt(knob, { 5, 5 }, { 5, 5 }, {}, 2));
    EXPECT_FLOAT_EQ(knob.getValue(), 0.3f);
    EXPECT_EQ(calls, 2);

    Knob flat("FLAT", 2.0f, 2.0f, 2.0f, kColour); // min equals max: stays at min
    flat.setValue(5.0f, true);
    EXPECT_EQ(flat.getValue(), 2.0f);
}

TEST(ValueControls, FaderFollowsThePointerHeight)
{
    Fader fader(kColour);
    fader.setSize(22, 100);
    std::vector<float> heard;
    fader.onChange = [&](float v) { heard.push_back(v); };
    const std::pair<float, float> presses[]
        = { { 0, 1.0f }, { 100, 0.0f }, { 25, 0.75f }, { 25, 0.75f }, { -20, 1.0f } };
    for (const auto& [y, expected] : presses)
    {
        fader.mouseDown(mouseAt(fader, { 5, y }, { 5, y }, kLeft));
        EXPECT_FLOAT_EQ(fader.getValue(), expected) << y;
    }
    EXPECT_EQ(heard, (std::vector<float>{ 1.0f, 0.0f, 0.75f, 1.0f })); // the repeat called nothing
    fader.mouseDrag(mouseAt(fader, { 5, 60 }, { 5, -20 }, kLeft, 1, true));
    EXPECT_FLOAT_EQ(fader.getValue(), 0.4f);

    Fader empty(kColour); // zero height maps through a height of 1
    empty.mouseDown(mouseAt(empty, { 0, 0.5f }, { 0, 0.5f }, kLeft));
    EXPECT_FLOAT_EQ(empty.getValue(), 0.5f);
}

TEST(ValueControls, MeterPeakFallsFasterOnEveryCallAndSteadyLevelsDoNotRepaint)
{
    Fader fader(kColour);
    fader.setSize(22, 100);
    corvel::test::RepaintCounter repaints(fader);
    fader.setMeter(0.9f);
    EXPECT_EQ(repaints.lastArea(), fader.meterWell()); // the thumb and the rail stay as they were
    const float expected[]
        = { 0.888f, 0.864f, 0.828f, 0.78f, 0.72f, 0.648f, 0.564f, 0.468f, 0.36f, 0.24f, 0.108f, 0.0f };
    for (const float peak : expected)
    {
        fader.setMeter(0.0f);
        EXPECT_NEAR(fader.getPeak(), peak, 1.0e-5f);
    }
    EXPECT_EQ(fader.getLevel(), 0.0f);

    fader.setMeter(0.42f);
    const int before = repaints.count();
    for (int i = 0; i < 600; ++i)
        fader.setMeter(0.42f + (i % 2) * 0.001f);
    EXPECT_LE(repaints.count() - before, 1);
    for (int i = 0; i < 600; ++i)
        fader.setMeter(0.0f);
    const int silent = repaints.count();
    for (int i = 0; i < 600; ++i)
        fader.setMeter(0.0f);
    EXPECT_EQ(repaints.count(), silent);
}

TEST(ValueControls, HFaderSnapsToItsCentreAndLeavesDoubleClicksToItsOwner)
{
    HFader fader("PAN", kColour);
    fader.setSize(100, 16);
    fader.bipolar = 1;
    const std::pair<float, float> presses[]
        = { { 47, 0.5f }, { 53, 0.5f }, { 50, 0.5f }, { 54, 0.54f }, { 46, 0.46f }, { 120, 1.0f }, { -5, 0.0f } };
    for (const auto& [x, expected] : presses)
    {
        fader.mouseDown(mouseAt(fader, { x, 8 }, { x, 8 }, kLeft));
        EXPECT_FLOAT_EQ(fader.getValue(), expected) << x;
    }
    fader.bipolar = 0;
    fader.mouseDown(mouseAt(fader, { 49, 8 }, { 49, 8 }, kLeft));
    EXPECT_FLOAT_EQ(fader.getValue(), 0.49f);

    int pressed = 0, doubled = 0;
    fader.onPress = [&] { ++pressed; };
    fader.onDoubleClick = [&] { ++doubled; };
    fader.mouseDown(mouseAt(fader, { 80, 8 }, { 80, 8 }, kLeft, 2));
    fader.mouseDrag(mouseAt(fader, { 90, 8 }, { 80, 8 }, kLeft, 2, true));
    fader.mouseDoubleClick(mouseAt(fader, { 80, 8 }, { 80, 8 }, {}, 2));
    EXPECT_FLOAT_EQ(fader.getValue(), 0.49f);
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(doubled, 1);

    fader.onDoubleClick = nullptr; // then the second press is only a press
    fader.mouseDown(mouseAt(fader, { 80, 8 }, { 80, 8 }, kLeft, 2));
    EXPECT_FLOAT_EQ(fader.getValue(), 0.8f);
    EXPECT_EQ(pressed, 1);
}

TEST(ValueControls, NumFieldDragsByItsStepPerPixel)
{
    NumField field(40.0f, 300.0f, 0.3f, kColour);
    field.setSize(60, 20);
    EXPECT_EQ(field.shownText(), "40.0");

    const struct
    {
        float dx;
        juce::ModifierKeys mods;
        float expected;
    } drags[] = { { 100, kLeft, 150.0f }, { 100, kShift, 127.5f }, { -100, kLeft, 90.0f }, { 0.4f, kLeft, 120.0f } };
    for (const auto& d : drags)
    {
        field.setValue(120.0f, false);
        field.mouseDown(mouseAt(field, { 30, 10 }, { 30, 10 }, d.mods));
        field.mouseDrag(mouseAt(field, { 30 + d.dx, 10 }, { 30, 10 }, d.mods, 1, true));
        EXPECT_FLOAT_EQ(field.getValue(), d.expected) << d.dx;
    }

    field.setValue(45.0f, false);
    std::vector<float> heard;
    field.onChange = [&](float v) { heard.push_back(v); };
    field.mouseDown(mouseAt(field, { 30, 10 }, { 30, 10 }, kLeft));
    for (int x = 29; x > -400; x -= 3)
        field.mouseDrag(mouseAt(field, { static_cast<float>(x), 10 }, { 30, 10 }, kLeft, 1, true));
    EXPECT_EQ(field.getValue(), 40.0f);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), 40.0f);
    for (size_t i = 1; i < heard.size(); ++i)
        EXPECT_NE(heard[i], heard[i - 1]);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), 40.0f), 1);

    field.locked = true;
    field.hasReset = true;
    field.resetValue = 124.0f;
    heard.clear();
    corvel::test::pressDragRelease(field, { 30, 10 }, { 130, 10 });
    corvel::test::clickAt(field, { 30, 10 });
    field.mouseDoubleClick(mouseAt(field, { 30, 10 }, { 30, 10 }, {}, 2));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(NumField::kTypingDelayMs + 200);
    EXPECT_FALSE(field.isTyping());
    EXPECT_EQ(field.getValue(), 40.0f);
    EXPECT_TRUE(heard.empty());
}
} // namespace
