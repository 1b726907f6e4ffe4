#include "AudioTestEnv.h"
#include "support/WidgetTesting.h"

#include "corvel/ui/edit/DrawerTab.h"
#include "corvel/ui/master/TransportButton.h"
#include "corvel/ui/settings/PanelButton.h"
#include "corvel/ui/strip/InstrumentButton.h"
#include "corvel/ui/strip/ViewSwitch.h"
#include "corvel/ui/widgets/IconButton.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/ViewChip.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvel::ui;
using corvel::test::pressDragRelease;
using P = juce::Point<float>;

struct Clickable
{
    const char* name;
    std::function<std::unique_ptr<juce::Component>(int& clicks)> make;
};

template <typename W, typename... Args>
std::unique_ptr<juce::Component> wired(int& clicks, std::function<void(W&)> setUp, Args... args)
{
    auto w = std::make_unique<W>(args...);
    w->onClick = [&clicks] { ++clicks; };
    if (setUp)
        setUp(*w);
    return w;
}

const juce::Colour kColour(0xff8b7cff);

std::vector<Clickable> everyWidget()
{
    return {
        { "Pill", [](int& n) { return wired<Pill>(n, {}, juce::String("LOOP"), kColour); } },
        { "lit Pill",
          [](int& n) {
              return wired<Pill>(
                  n, [](Pill& p) { p.setLit(true); }, juce::String("ON"), kColour);
          } },
        { "IconButton", [](int& n) { return wired<IconButton>(n, {}, juce::String("+"), 12.0f, kColour); } },
        { "dimmed IconButton",
          [](int& n) {
              return wired<IconButton>(
                  n, [](IconButton& b) { b.dimmed = true; }, juce::String("+"), 12.0f, kColour);
          } },
        { "TransportButton", [](int& n) { return wired<TransportButton>(n, {}); } },
        { "dimmed TransportButton",
          [](int& n) { return wired<TransportButton>(n, [](TransportButton& b) { b.dimmed = true; }); } },
        { "PanelButton", [](int& n) { return wired<PanelButton>(n, {}, juce::String("BUILD"), true); } },
        { "DrawerTab", [](int& n) { return wired<DrawerTab>(n, {}); } },
        { "ViewChip", [](int& n) { return wired<ViewChip>(n, {}, juce::String("1/16"), kColour); } },
        { "InstrumentButton", [](int& n) { return wired<InstrumentButton>(n, {}); } },
        { "ViewSwitch",
          [](int& n) {
              auto s = std::make_unique<ViewSwitch>();
              s->rollAvailable = true;
              s->onSwitch = [&n](bool roll) { n += roll ? 1 : 100; };
              return s;
          } },
    };
}

TEST(Buttons, AReleaseInsideFiresOnceAndOneOutsideNothing)
{
    const struct
    {
        const char* what;
        P from, to;
        std::optional<P> via;
        int clicks;
    } gestures[] = {
        { "press and release inside", { 30, 10 }, { 30, 10 }, {}, 1 },
        { "dragged out and back", { 30, 10 }, { 31, 11 }, P{ -40, 10 }, 1 },
        { "dragged within", { 30, 10 }, { 35, 4 }, {}, 1 },
        { "released right of it", { 30, 10 }, { 40, 10 }, {}, 0 },
        { "released below it", { 30, 10 }, { 30, 20 }, {}, 0 },
        { "released left of it", { 30, 10 }, { -0.5f, 10 }, {}, 0 },
    };
    for (const auto& widget : everyWidget())
        for (const auto& g : gestures)
        {
            int clicks = 0;
            auto w = widget.make(clicks);
            w->setSize(40, 20);
            pressDragRelease(*w, g.from, g.to, g.via);
            EXPECT_EQ(clicks, g.clicks) << widget.name << ": " << g.what;
        }
}

TEST(Buttons, ADisabledPillNeverFiresAndAnyButtonCounts)
{
    int clicks = 0;
    Pill pill("REC", kColour);
    pill.setSize(40, 20);
    pill.onClick = [&] { ++clicks; };
    pill.enabled = false;
    for (const auto mods : { juce::ModifierKeys(), juce::ModifierKeys(juce::ModifierKeys::shiftModifier) })
        pressDragRelease(pill, { 5, 5 }, { 5, 5 }, {}, mods);
    EXPECT_EQ(clicks, 0);

    pill.enabled = true;
    const auto right = juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier);
    pill.mouseDown(corvel::test::mouseAt(pill, { 5, 5 }, { 5, 5 }, right));
    pill.mouseUp(corvel::test::mouseAt(pill, { 5, 5 }, { 5, 5 }, {}, 2));
    EXPECT_EQ(clicks, 1);
}

TEST(Buttons, ViewSwitchAsksOnlyForTheOtherAvailableSide)
{
    const struct
    {
        bool rollAvailable, showsRoll;
        float x;
        int calls;
        bool roll;
    } cases[] = {
        { true, false, 45, 1, true },    { true, true, 5, 1, false },    { true, false, 5, 0, false },
        { true, true, 45, 0, false },    { false, false, 45, 0, false }, { false, false, 5, 0, false },
        { true, false, 24.5f, 1, true }, // (w - 1) / 2 = 24: the middle pixel belongs to the roll
    };
    for (const auto& c : cases)
    {
        ViewSwitch s;
        s.setSize(50, 20);
        s.rollAvailable = c.rollAvailable;
        s.showsRoll = c.showsRoll;
        int calls = 0;
        bool asked = false;
        s.onSwitch = [&](bool roll) {
            ++calls;
            asked = roll;
        };
        pressDragRelease(s, { c.x, 10 }, { c.x, 10 });
        EXPECT_EQ(calls, c.calls) << c.rollAvailable << c.showsRoll << " at " << c.x;
        EXPECT_EQ(asked, c.roll);
        EXPECT_EQ(s.showsRoll, c.showsRoll); // the owner decides

        s.mouseMove(corvel::test::mouseAt(s, { c.x, 10 }, { c.x, 10 }));
        EXPECT_EQ(s.hoverSide, c.rollAvailable ? (c.x >= 24 ? 1 : 0) : -1);
        const bool hand = s.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::PointingHandCursor);
        EXPECT_EQ(hand, c.calls == 1);
    }
}

// An instrument's name is never cut inside a word: a smaller font, then its first whole words.
TEST(Buttons, AnInstrumentNameTooWideShrinksOrShortensByWholeWords)
{
    const struct
    {
        const char* name;
        int width;
        const char* shown;
        bool smaller;
    } cases[] = {
        { "Cymbals", 140, "Cymbals", false },
        { "Cymbals", 70, "Cymbals", true },
        { "Drum-loops", 140, "Drum-loops", false },
        { "Drum-loops", 90, "Drum-loops", true },
        { "Drum-loops", 75, "Drum", false },
        { "Drum-loops", 62, "Drum", true },
        { "Keys/piano - mono", 180, "Keys/piano - mono", false },
        { "Keys/piano - mono", 130, "Keys/piano - mono", true },
        { "Keys/piano - mono", 110, "Keys/piano", false },
        { "Keys/piano - mono", 95, "Keys/piano", true },
        { "Keys/piano - mono", 70, "Keys", false },
        { "Keys/piano - mono", 55, "Keys", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.name) + " in " + juce::String(c.width) + " px");
        InstrumentButton button;
        button.name = c.name;
        button.setSize(c.width, 30);
        const auto label = button.shownLabel();
        EXPECT_EQ(label.text, c.shown);
        EXPECT_EQ(label.height < 15.0f, c.smaller) << label.height;
        EXPECT_GE(label.height, 10.0f);
        // What is shown fits left of the chevron, so nothing cuts it.
        const int room = c.width - 14, textWidth = room - juce::jmin(room, 9) - 5;
        EXPECT_LE(theme::uiFont(label.height, juce::Font::bold).getStringWidthFloat(label.text), (float) textWidth);
    }
}

TEST(Buttons, LayoutsOfTheNarrowCases)
{
    InstrumentButton button;
    button.name = "Percussion";
    button.shortName = "PRC";
    const float nameWidth = theme::uiFont(15.0f, juce::Font::bold).getStringWidthFloat("Percussion");
    const int fits = static_cast<int>(std::ceil(nameWidth + 28.0f));
    const std::pair<int, const char*> widths[] = { { fits + 1, "Percussion" }, { fits - 2, "PRC" } };
    for (const auto& [w, shown] : widths)
    {
        button.setSize(w, 30);
        EXPECT_EQ(button.shownText(), shown) << w;
        EXPECT_EQ(button.shownLabel().height, 15.0f) << w;
    }

    DrawerTab tab;
    tab.setSize(120, 20);
    EXPECT_EQ(tab.layout().gap, 4);
    tab.setSize(tab.layout().wordWidth, 20);
    EXPECT_EQ(tab.layout().gap, 1);
    EXPECT_LT(tab.layout().left, 0);
}

TEST(Buttons, PillRepaintsOnlyOnAChange)
{
    Pill pill("LOOP", kColour);
    pill.setSize(60, 20);
    corvel::test::RepaintCounter repaints(pill);
    pill.setText("LOOP");
    pill.setLit(false);
    pill.setFontSize(9.0f + 1.0e-7f);
    EXPECT_EQ(repaints.count(), 0);

    pill.setText("ONE");
    EXPECT_EQ(repaints.count(), 1);
    pill.setLit(true);
    pill.setFontSize(11.0f);
    EXPECT_EQ(repaints.count(), 3);
}
} // namespace
