// The CREATE button's two zones, its busy face and its settings dot; the prompt field on a
// desktop window: Return hands over the whole text, keys stay in the field, the outline
// follows the focus.

#include "AudioTestEnv.h"
#include "support/WidgetTesting.h"

#include "corvel/ui/master/BuildButton.h"
#include "corvel/ui/master/PromptBar.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvel::ui;
using corvel::test::colourNear;

struct Clicks
{
    int create = 0, settings = 0;
};

void wire(BuildButton& button, Clicks& clicks)
{
    button.onCreate = [&clicks] { ++clicks.create; };
    button.onSettings = [&clicks] { ++clicks.settings; };
}

TEST(BuildButton, ReleasesGoToTheZoneUnderThemAndBusyStopsOnlyCreate)
{
    struct Case
    {
        int width;
        bool busy;
        float x, y;
        int create, settings;
    };
    const std::vector<Case> cases{
        { 120, false, 10.0f, 10.0f, 1, 0 },  { 120, false, 95.0f, 10.0f, 1, 0 }, // left of w - 24
        { 120, false, 96.0f, 10.0f, 0, 1 },  { 120, false, 119.0f, 10.0f, 0, 1 },
        { 120, true, 10.0f, 10.0f, 0, 0 },   { 120, true, 100.0f, 10.0f, 0, 1 }, // busy: settings still work
        { 20, false, 1.0f, 10.0f, 0, 1 },    { 20, true, 19.0f, 10.0f, 0, 1 },   // narrow: all settings zone
        { 120, false, 120.0f, 10.0f, 0, 0 }, { 120, false, 50.0f, 30.0f, 0, 0 }, // outside
        { 120, false, -1.0f, 10.0f, 0, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "w " << c.width << " busy " << c.busy << " x " << c.x << " y " << c.y);
        BuildButton button;
        button.setSize(c.width, 30);
        Clicks clicks;
        wire(button, clicks);
        button.setBusy(c.busy);
        corvel::test::pressDragRelease(button, { juce::jmin(c.x, (float) c.width - 1.0f), 10.0f }, { c.x, c.y });
        EXPECT_EQ(clicks.create, c.create);
        EXPECT_EQ(clicks.settings, c.settings);
    }
}

TEST(BuildButton, BusyDimsTheFaceAndTheDotShowsExactlyWhileSettingsChanged)
{
    corvel::test::ModeScope dark(theme::kDark);
    const auto& p = theme::colours();
    BuildButton button;
    button.setSize(120, 30);
    button.settingsTip = "Create settings: what the next CREATE may touch";

    const auto face = [&] { return corvel::test::paintOnWindow(button).getPixelAt(3, 3); };
    const auto dot = [&] { return corvel::test::paintOnWindow(button).getPixelAt(117, 3); };
    EXPECT_TRUE(colourNear(face(), p.accent));
    button.setBusy(true);
    EXPECT_TRUE(colourNear(face(), corvel::test::blend(p.window, corvel::test::alpha(p.accent, 153))));
    button.setBusy(false);

    EXPECT_TRUE(colourNear(dot(), p.accent));
    button.setSettingsChanged(true);
    EXPECT_TRUE(colourNear(dot(), p.onAccent));
    button.setSettingsChanged(false);
    EXPECT_TRUE(colourNear(dot(), p.accent));

    button.setSettingsOpen(true); // the open zone shows in the hover colour
    EXPECT_TRUE(colourNear(corvel::test::paintOnWindow(button).getPixelAt(100, 25), p.accentHover));

    // The caption: "…" while busy, CREATE otherwise, in the create zone.
    const auto inkIn = [&](const juce::Image& image) {
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 95; ++x)
                n += colourNear(image.getPixelAt(x, y), p.onAccent, 40) ? 1 : 0;
        return n;
    };
    const int idleInk = inkIn(corvel::test::paintOnWindow(button));
    button.setBusy(true);
    const int busyInk = inkIn(corvel::test::paintOnWindow(button));
    EXPECT_GT(idleInk, busyInk);
    EXPECT_GT(busyInk, 0);
    corvel::test::savePng(corvel::test::paintOnWindow(button, 4), "build_button_busy");
}

class PromptHost : public juce::Component
{
public:
    bool keyStateChanged(bool) override
    {
        ++keyStates;
        return true;
    }
    bool keyPressed(const juce::KeyPress&) override
    {
        ++keys;
        return true;
    }
    int keyStates = 0, keys = 0;
};

TEST(PromptBar, ReturnHandsOverTheWholeTextAndKeysStayInTheField)
{
    CORVEL_NEEDS_DISPLAY();
    corvel::test::ModeScope dark(theme::kDark);
    PromptHost content;
    content.setSize(320, 60);
    content.setWantsKeyboardFocus(true);
    PromptBar bar;
    bar.setBounds(10, 10, 300, 40);
    content.addAndMakeVisible(bar);
    std::vector<juce::String> briefs;
    bar.onSubmit = [&](const juce::String& brief) { briefs.push_back(brief); };

    corvel::test::DesktopHost host(content);
    auto* peer = host.component().getPeer();
    ASSERT_NE(peer, nullptr);

    // Without focus in the field the window hears the keys.
    content.grabKeyboardFocus();
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return content.hasKeyboardFocus(false); }));
    peer->handleKeyUpOrDown(true);
    EXPECT_EQ(content.keyStates, 1);
    const auto outline = [&] { return bar.createComponentSnapshot(bar.getLocalBounds()); };
    const auto& p = theme::colours();
    EXPECT_TRUE(colourNear(outline().getPixelAt(0, 20), p.accent));
    EXPECT_TRUE(colourNear(outline().getPixelAt(1, 20), p.field));

    bar.editor.grabKeyboardFocus();
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return bar.editorHasFocus(); }));
    EXPECT_TRUE(colourNear(outline().getPixelAt(0, 20), p.accentHover));
    EXPECT_TRUE(colourNear(outline().getPixelAt(1, 20), p.accentHover));

    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));          // empty field: still handed over
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return briefs.size() == 1; })); // the editor posts Return
    bar.editor.insertTextAtCaret("dark disco with a bass that leads");
    peer->handleKeyUpOrDown(true);
    peer->handleKeyUpOrDown(false);
    peer->handleKeyPress(juce::KeyPress(juce::KeyPress::returnKey));
    EXPECT_EQ(content.keyStates, 1); // the field kept the key changes
    EXPECT_EQ(content.keys, 0);
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return briefs.size() >= 2; }));
    ASSERT_EQ(briefs.size(), 2u);
    EXPECT_EQ(briefs[0], "");
    EXPECT_EQ(briefs[1], "dark disco with a bass that leads");
    EXPECT_EQ(bar.editor.getText(), "dark disco with a bass that leads");

    content.grabKeyboardFocus();
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return ! bar.editorHasFocus(); }));
    EXPECT_TRUE(colourNear(outline().getPixelAt(1, 20), p.field));
}
} // namespace
