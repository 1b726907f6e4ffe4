// The MIDI learn overlay over real widgets in a window: which control a click picks, the keys and
// clicks of map mode, labels and banner, and the amber pickup hints of normal mode.

#include "support/WidgetTesting.h"

#include "corvel/midi/MidiMap.h"
#include "corvel/ui/mapping/MapOverlay.h"
#include "corvel/ui/mapping/MapRegistry.h"
#include "corvel/ui/widgets/Fader.h"
#include "corvel/ui/widgets/HFader.h"
#include "corvel/ui/widgets/Knob.h"
#include "corvel/ui/widgets/Pill.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace corvel::ui;
using corvel::test::colourNear;
const juce::Colour kColour(0xff559ef1);

struct Page : public juce::Component
{
    void paint(juce::Graphics& g) override { g.fillAll(theme::colours().window); }
};

class MapOverlayTest : public ::testing::Test
{
protected:
    Page page;
    HFader big{ "BIG", kColour };
    Knob knob{ "K", 0.0f, 1.0f, 0.0f, kColour };
    Pill pillA{ "A", kColour }, pillB{ "B", kColour };
    Knob tiny{ "T", 0.0f, 1.0f, 0.0f, kColour };
    Fader fader{ kColour };
    Knob hidden{ "H", 0.0f, 1.0f, 0.0f, kColour };
    juce::Component holder;
    Knob inHidden{ "I", 0.0f, 1.0f, 0.0f, kColour };
    MapRegistry registry;
    MidiMap map;
    MapOverlay overlay{ registry, map };
    std::vector<std::string> unmapped;
    int exits = 0;
    std::unique_ptr<corvel::test::DesktopHost> host;

    void SetUp() override
    {
        page.setSize(600, 300);
        const std::pair<juce::Component*, juce::Rectangle<int>> places[] = {
            { &big, { 20, 20, 200, 100 } },   { &knob, { 40, 30, 60, 60 } },    { &pillA, { 250, 20, 60, 20 } },
            { &pillB, { 250, 20, 60, 20 } },  { &tiny, { 330, 20, 30, 30 } },   { &fader, { 400, 20, 20, 120 } },
            { &hidden, { 120, 30, 40, 40 } }, { &holder, { 500, 20, 80, 80 } },
        };
        for (const auto& [c, r] : places)
        {
            c->setBounds(r);
            page.addAndMakeVisible(*c);
        }
        hidden.setVisible(false);
        holder.addAndMakeVisible(inHidden);
        inHidden.setBounds(0, 0, 40, 40);
        holder.setVisible(false);
        registry.addFader("big", "BIG", "G", big);
        registry.addKnob("knob", "CUTOFF", "G", knob);
        registry.addToggle("pillA", "A", "G", pillA);
        registry.addToggle("pillB", "B", "G", pillB);
        registry.addKnob("tiny", "T", "G", tiny);
        registry.addFader("fader", "VOL", "G", fader);
        registry.addKnob("hidden", "H", "G", hidden);
        registry.addKnob("inHidden", "I", "G", inHidden);
        registry.addAction("act", "ACT", "G", [] {});
        map.setDiscreteTest([this](const std::string& id) { return registry.isDiscrete(id); });

        // Wired as the main window wires it.
        overlay.onPick = [this](const std::string& id) {
            if (id.empty())
                return;
            map.startLearn(id);
            overlay.setSelected(id);
        };
        overlay.onUnmap = [this](const std::string& id) {
            unmapped.push_back(id);
            map.removeTarget(id);
        };
        overlay.onExit = [this] { ++exits; };
        overlay.setBounds(page.getLocalBounds());
        page.addAndMakeVisible(overlay);
        host = std::make_unique<corvel::test::DesktopHost>(page);
    }

    void bind(const std::string& id, int number)
    {
        MidiMap::Binding partial;
        partial.number = number;
        map.assign(partial, id);
    }

    void press(juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        overlay.mouseDown(corvel::test::mouseAt(overlay, at.toFloat(), at.toFloat(), mods));
    }

    juce::Image snapshot() { return page.createComponentSnapshot(page.getLocalBounds()); }
};

bool sameImage(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt(x, y) != b.getPixelAt(x, y))
                return false;
    return true;
}

int pixelsNear(const juce::Image& image, juce::Rectangle<int> r, juce::Colour ink, int tolerance)
{
    int n = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            n += colourNear(image.getPixelAt(x, y), ink, tolerance) ? 1 : 0;
    return n;
}

TEST_F(MapOverlayTest, ThePickIsTheSmallestShowingControlUnderThePointer)
{
    ASSERT_TRUE(page.isShowing());
    struct Case
    {
        juce::Point<int> at;
        const char* id;
    };
    for (const auto c : {
             Case{ { 50, 50 }, "knob" },   // inside the bigger fader too
             Case{ { 30, 25 }, "big" },    // the fader alone
             Case{ { 130, 40 }, "big" },   // a hidden knob lies above it
             Case{ { 255, 25 }, "pillA" }, // equal areas: the earlier
             Case{ { 309, 39 }, "pillA" }, // right and bottom edges are outside...
             Case{ { 310, 25 }, "" },
             Case{ { 250, 20 }, "pillA" }, // ...left and top inside
             Case{ { 510, 30 }, "" },      // a knob whose parent is hidden
             Case{ { 590, 290 }, "" },
         })
        EXPECT_EQ(overlay.targetAt(c.at), c.id) << c.at.toString();
}

TEST_F(MapOverlayTest, ClicksAndKeysOfMapMode)
{
    const auto esc = juce::KeyPress(juce::KeyPress::escapeKey);
    const auto backspace = juce::KeyPress(juce::KeyPress::backspaceKey);
    // Inactive: clicks pass through to the widgets, keys are not used.
    bool interceptsSelf = true, interceptsChildren = true;
    overlay.getInterceptsMouseClicks(interceptsSelf, interceptsChildren);
    EXPECT_FALSE(interceptsSelf);
    EXPECT_FALSE(overlay.keyPressed(esc));
    press({ 50, 50 });
    EXPECT_FALSE(map.learning());

    overlay.setActive(true);
    overlay.getInterceptsMouseClicks(interceptsSelf, interceptsChildren);
    EXPECT_TRUE(interceptsSelf);
    EXPECT_FALSE(interceptsChildren);
    press({ 50, 50 });
    EXPECT_EQ(overlay.selectedId(), "knob");
    EXPECT_EQ(map.learnTarget(), "knob");

    // Right- and Alt-click unmap, the selection and the learn kept.
    press({ 255, 25 }, juce::ModifierKeys::rightButtonModifier);
    press({ 30, 25 }, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier));
    EXPECT_EQ(unmapped, (std::vector<std::string>{ "pillA", "big" }));
    EXPECT_EQ(overlay.selectedId(), "knob");

    // Backspace with a selection unmaps it and is used; the learn stays armed.
    EXPECT_TRUE(overlay.keyPressed(backspace));
    EXPECT_EQ(unmapped.back(), "knob");
    EXPECT_EQ(overlay.selectedId(), "knob");
    EXPECT_TRUE(map.learnArmed());
    EXPECT_FALSE(overlay.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0)));

    // Clearing the selection also disarms its learn, so the next knob binds nothing.
    EXPECT_TRUE(overlay.keyPressed(esc));
    EXPECT_EQ(overlay.selectedId(), "");
    EXPECT_FALSE(map.learnArmed());
    EXPECT_EQ(exits, 0);
    EXPECT_FALSE(overlay.keyPressed(backspace));
    EXPECT_EQ(unmapped.size(), 3u);

    press({ 255, 25 });
    EXPECT_TRUE(map.learnArmed());
    press({ 590, 290 }); // empty space
    EXPECT_EQ(overlay.selectedId(), "");
    EXPECT_FALSE(map.learnArmed());

    // A selection the map no longer learns (the learn completed) leaves the map alone.
    press({ 255, 25 });
    std::vector<MidiMap::Action> out;
    map.handle({ 0, 1, MidiMap::Event::kController, 20, 1, false }, nullptr, out);
    map.startLearn("tiny");
    EXPECT_TRUE(overlay.keyPressed(esc));
    EXPECT_TRUE(map.learnArmed());
    map.cancelLearn();

    EXPECT_TRUE(overlay.keyPressed(esc));
    EXPECT_EQ(exits, 1);
    overlay.setActive(false);
    EXPECT_FALSE(overlay.keyPressed(esc));
    EXPECT_EQ(map.bindingLabel("pillA"), "CC 20 ch1");
}

TEST_F(MapOverlayTest, LabelsOnlyOnControlsBigEnoughAndTheBannerAtTheBottom)
{
    corvel::test::ModeScope dark(theme::kDark);
    const auto& p = theme::colours();
    bind("knob", 74);
    bind("tiny", 75);
    overlay.setActive(true);
    overlay.setSelected("knob");
    const auto image = snapshot();
    corvel::test::savePng(image, "map_overlay_map_mode");

    EXPECT_GT(pixelsNear(image, knob.getBounds(), p.text, 40), 4);
    EXPECT_EQ(pixelsNear(image, tiny.getBounds(), p.text, 40), 0);
    const auto banner = overlay.bannerArea();
    EXPECT_EQ(banner.getY(), 300 - 34);
    EXPECT_EQ(banner.getHeight(), 26);
    EXPECT_EQ(banner.getX(), (600 - banner.getWidth()) / 2);
    EXPECT_EQ(overlay.bannerText(), juce::String::fromUTF8("MOVE A KNOB OR PRESS A PAD  →  CUTOFF"));
    EXPECT_TRUE(colourNear(image.getPixelAt(banner.getX() + 3, banner.getY() + 3), p.panel));
    EXPECT_TRUE(
        colourNear(image.getPixelAt(590, 10), p.window.overlaidWith(juce::Colours::black.withAlpha(juce::uint8(107)))));

    // Lower than the banner's band: placed by the same rule, above the top.
    for (auto [h, y] : { std::pair{ 34, 0 }, { 20, -7 }, { 5, -13 } })
    {
        overlay.setSize(600, h);
        EXPECT_EQ(overlay.bannerArea().getY(), y) << h;
    }
    overlay.setSize(100, 300);
    EXPECT_EQ(overlay.bannerArea().getWidth(), 100 - 24);
}

TEST_F(MapOverlayTest, AmberHintsShowWhereAKnobMustGoToPickUpItsControl)
{
    corvel::test::ModeScope dark(theme::kDark);
    const auto amber = theme::colours().amber.withAlpha(juce::uint8(230));
    bind("knob", 1);
    bind("fader", 2);
    bind("big", 3);
    bind("pillA", 4);
    const auto waiting = [&](const char* id, float v) {
        auto* b = map.bindingAt(map.indexOfTarget(id));
        b->engaged = false;
        b->hasLastValue = true;
        b->lastValue = v;
        return b;
    };
    const auto baseline = snapshot();

    waiting("knob", 0.25f);
    waiting("fader", 0.25f);
    waiting("big", 0.25f);
    const auto image = snapshot();
    corvel::test::savePng(image, "map_overlay_hints");
    const auto knobDot = [&](float c) {
        const float a = (225.0f + 270.0f * c) * juce::MathConstants<float>::pi / 180.0f;
        const auto r = knob.getBounds().toFloat();
        return (r.getCentre() + juce::Point<float>(std::sin(a), -std::cos(a)) * 0.46f * 60.0f).roundToInt();
    };
    const auto hinted = [&](const juce::Image& img, juce::Point<int> at) {
        return colourNear(img.getPixelAt(at.x, at.y), baseline.getPixelAt(at.x, at.y).overlaidWith(amber), 3);
    };
    EXPECT_TRUE(hinted(image, knobDot(0.25f)));
    EXPECT_FALSE(hinted(image, knobDot(0.75f)));
    EXPECT_TRUE(hinted(image, { 410, 20 + 120 - 30 - 1 })); // the fader's 2 px line at its height
    EXPECT_TRUE(hinted(image, { 410, 20 + 120 - 30 }));
    EXPECT_FALSE(hinted(image, { 410, 20 + 120 - 30 + 1 }));
    EXPECT_TRUE(hinted(image, { 20 + 50 - 1, 110 })); // an upright line elsewhere
    EXPECT_FALSE(hinted(image, { 20 + 50 + 1, 110 }));

    waiting("knob", 0.25f)->invert = true;
    EXPECT_TRUE(hinted(snapshot(), knobDot(0.75f)));

    // No hints in map mode.
    overlay.setActive(true);
    const auto mapMode = snapshot();
    for (const char* id : { "knob", "fader", "big" })
        map.bindingAt(map.indexOfTarget(id))->engaged = true;
    EXPECT_TRUE(sameImage(mapMode, snapshot()));
    overlay.setActive(false);

    // None for engaged, relative or discrete bindings.
    EXPECT_TRUE(sameImage(baseline, snapshot()));
    waiting("knob", 0.25f)->encoding = MidiEncoding::TwosComp;
    waiting("pillA", 0.25f);
    EXPECT_TRUE(map.bindingAt(map.indexOfTarget("pillA"))->discrete);
    EXPECT_TRUE(sameImage(baseline, snapshot()));
}

TEST_F(MapOverlayTest, TheTimerRepaintsOnlyWhenARoundedHintMoves)
{
    bind("knob", 1);
    auto* b = map.bindingAt(0);
    b->engaged = false;
    b->hasLastValue = true;
    b->lastValue = 0.25f;
    overlay.timerCallback(); // the hint appears
    corvel::test::RepaintCounter repaints(overlay);
    for (int i = 0; i < 20; ++i)
        overlay.timerCallback();
    EXPECT_EQ(repaints.count(), 0);
    b->lastValue = 0.251f; // the same at 1/200 steps
    overlay.timerCallback();
    EXPECT_EQ(repaints.count(), 0);
    b->lastValue = 0.26f;
    overlay.timerCallback();
    overlay.timerCallback();
    EXPECT_EQ(repaints.count(), 1);
    b->engaged = true; // picked up: the hint goes
    overlay.timerCallback();
    EXPECT_EQ(repaints.count(), 2);
    overlay.setActive(true);
    b->engaged = false;
    const int before = repaints.count();
    overlay.timerCallback();
    EXPECT_EQ(repaints.count(), before);
}
} // namespace
