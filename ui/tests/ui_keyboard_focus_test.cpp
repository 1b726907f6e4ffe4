// Where the keys go around the top bar, on a desktop window: a press on the bar's buttons takes
// them out of the prompt, and a click into the prompt keeps them even when the window hears of
// the desktop's focus only after the click (a box that just closed gave it back). Gestures and
// keys go in through the window's peer, the way the display delivers them.

#include "AudioTestEnv.h"
#include "support/WidgetTesting.h"

#include "corvel/audio/Transport.h"
#include "corvel/ui/master/MasterBar.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvel::ui;

/** The main window's stand-in: it takes the keys the prompt leaves, and counts them. */
class WindowContent : public juce::Component
{
public:
    WindowContent()
    {
        setWantsKeyboardFocus(true);
        setSize(1420, 120);
        bar.setBounds(0, 0, 1420, MasterBar::kHeight);
        addAndMakeVisible(bar);
    }
    bool keyPressed(const juce::KeyPress& key) override
    {
        keys.add(key.getTextCharacter());
        return true;
    }

    corvel::Transport transport;
    MasterBar bar{ transport };
    juce::Array<juce::juce_wchar> keys;
};

class KeyboardFocus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CORVEL_NEEDS_DISPLAY();
        host = std::make_unique<corvel::test::DesktopHost>(content);
        peer = host->component().getPeer();
        ASSERT_NE(peer, nullptr);
        // The display's word that the window has the focus lands before the gestures, as it
        // would long before a musician's first click.
        ASSERT_TRUE(corvel::test::takeTheDisplaysFocus(host->component()));
        content.grabKeyboardFocus();
        ASSERT_TRUE(content.hasKeyboardFocus(false));
    }

    /** A press and release at the middle of `target`, through the window. */
    void click(juce::Component& target)
    {
        const auto at = host->component().getLocalPoint(&target, target.getLocalBounds().getCentre()).toFloat();
        const auto send = [&](juce::ModifierKeys mods) {
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                   juce::MouseInputSource::defaultPressure, 0.0f, juce::Time::currentTimeMillis());
        };
        send({});
        send(juce::ModifierKeys::leftButtonModifier);
        send({});
        corvel::test::drainMessages(); // what the editor posted as it took or left the focus
    }

    void type(juce::juce_wchar c) { peer->handleKeyPress(juce::KeyPress(c, {}, c)); }

    juce::TextEditor& prompt() { return content.bar.promptBar().editor; }

    WindowContent content;
    std::unique_ptr<corvel::test::DesktopHost> host;
    juce::ComponentPeer* peer = nullptr;
};

TEST_F(KeyboardFocus, APressOnATopBarButtonTakesTheKeysOutOfThePrompt)
{
    auto& bar = content.bar;
    juce::Component* buttons[] = { &bar.clickPill(), &bar.playButton(), &bar.screenPill(1), &bar.screenshotsButton() };
    for (auto* button : buttons)
    {
        SCOPED_TRACE(button->getName() + " at " + button->getBounds().toString());
        click(bar.promptBar());
        ASSERT_TRUE(corvel::test::pumpUntil([&] { return bar.promptHasFocus(); }));
        type('a');
        click(*button);
        EXPECT_FALSE(bar.promptHasFocus());
        EXPECT_TRUE(content.hasKeyboardFocus(false));
        content.keys.clear();
        type(' ');
        EXPECT_EQ(content.keys, juce::Array<juce::juce_wchar>{ ' ' }); // the window's Space, not the brief's
    }
    EXPECT_EQ(prompt().getText(), "aaaa");

    // A press inside the prompt keeps the keys there.
    click(bar.promptBar());
    type(' ');
    EXPECT_TRUE(bar.promptHasFocus());
    EXPECT_EQ(prompt().getText(), "aaaa ");
}

TEST_F(KeyboardFocus, TheFirstClickIntoThePromptKeepsTheKeysWhenTheWindowHearsOfItsFocusLate)
{
    peer->handleFocusLoss(); // a box opened over the window and took the keys; it has closed again
    click(content.bar.promptBar());
    ASSERT_TRUE(content.bar.promptHasFocus());
    peer->handleFocusGain(); // the desktop's word that the window has the focus back, after the click
    EXPECT_TRUE(content.bar.promptHasFocus());
    type('x');
    EXPECT_EQ(prompt().getText(), "x");
    EXPECT_TRUE(content.keys.isEmpty());
}
} // namespace
