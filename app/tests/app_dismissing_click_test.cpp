// The main window on a real desktop, clicked through its window as the display would: a click
// that closes an open menu or pop-up closes it and does nothing else (no file chooser from an
// empty strip, no marker moved on a waveform, no strip selected), and the next click works.

#include "../../ui/tests/support/WidgetTesting.h"
#include "StandInWindow.h"

#include "AudioTestEnv.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/ui/strip/StripComponent.h"
#include "corvel/ui/widgets/DismissingClick.h"
#include "corvel/ui/widgets/FileDialogs.h"

#include <gtest/gtest.h>

namespace
{
struct DismissingClick : public corvel::test::StandInWindow
{
    juce::StringArray chooserTitles;
    juce::int64 now = juce::Time::currentTimeMillis();

    void SetUp() override
    {
        if (! corvel::test::displayIsAvailable())
            GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
        window.setTopLeftPosition(0, 0);
        window.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible(true);
        // A menu stays open only while the program is the one in front, as it is for a musician.
        ASSERT_TRUE(corvel::test::takeTheDisplaysFocus(window));
        corvel::ui::dialogs::setOpenHandler([this](const juce::String& title, const juce::File&, const juce::String&,
                                                   corvel::ui::dialogs::FileCallback) { chooserTitles.add(title); });
    }

    void TearDown() override
    {
        corvel::ui::dialogs::setOpenHandler({});
        juce::PopupMenu::dismissAllActiveMenus();
        corvel::test::pumpUntil([] { return juce::Component::getCurrentlyModalComponent() == nullptr; });
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    /** A mouse event as the display hands it to `top`'s window: `down` says whether the left
        button is held. The button goes into the framework's modifiers first, as the display's
        events put it there. */
    void send(juce::Component& top, juce::Point<int> at, bool down)
    {
        now += 30;
        const auto button = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier);
        juce::ModifierKeys::currentModifiers
            = down ? juce::ModifierKeys::currentModifiers.withFlags(button.getRawFlags())
                   : juce::ModifierKeys::currentModifiers.withoutMouseButtons();
        top.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                        down ? button : juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                        0.0f, now);
    }

    void send(juce::Point<int> at, bool down) { send(window, at, down); }

    /** Press at `from`, drag to `to`, release there; then the message loop runs until the click is over. */
    void press(juce::Point<int> from, juce::Point<int> to)
    {
        send(from, false);
        send(from, true);
        if (to != from)
            send(to, true);
        send(to, false);
        corvel::test::pumpUntil([] { return ! corvel::ui::isHoldingDismissingClick(); });
        // Later clicks are far enough apart not to count as a double-click.
        now += 1000;
    }

    void click(juce::Point<int> at) { press(at, at); }

    juce::Point<int> centreOf(juce::Component& c) { return window.getLocalArea(&c, c.getLocalBounds()).getCentre(); }

    /** A menu on the strip's LEN field, open as a click on it leaves it. */
    bool openMenu()
    {
        auto& field = window.strip(0).controls.length;
        juce::PopupMenu menu;
        menu.addItem(1, "one");
        menu.addItem(2, "two");
        menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&field), [](int) {});
        return juce::Component::getCurrentlyModalComponent() != nullptr;
    }
};

TEST_F(DismissingClick, AClickThatClosesAMenuOrAPopUpDoesNothingElse)
{
    window.loadSample(1, wav("groove", 96000));
    render(1);
    tick();
    auto& emptyView = window.strip(2).waveformSlot();
    ASSERT_EQ(window.selectedStrip(), 0);

    // An empty strip's view: the click closes the menu and opens no chooser, nor selects the strip.
    ASSERT_TRUE(openMenu());
    click(centreOf(emptyView));
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr) << "the menu closed";
    EXPECT_TRUE(chooserTitles.isEmpty());
    EXPECT_EQ(window.selectedStrip(), 0);

    // A drag across a loaded waveform moves none of its markers.
    auto& player = rig.engine.player(1);
    const float start = player.markerS.target(), end = player.markerE.target(), loop = player.markerL.target();
    const auto wave
        = window.getLocalArea(&window.strip(1).waveformSlot(), window.strip(1).waveformSlot().getLocalBounds());
    ASSERT_TRUE(openMenu());
    press({ wave.getX() + 2, wave.getCentreY() }, { wave.getCentreX(), wave.getCentreY() }); // the start marker
    EXPECT_FLOAT_EQ(player.markerS.target(), start);
    EXPECT_FLOAT_EQ(player.markerE.target(), end);
    EXPECT_FLOAT_EQ(player.markerL.target(), loop);

    // The EQ pop-up the same.
    window.strip(1).gearMenuPicked(corvel::ui::StripComponent::kEqShapeItem);
    ASSERT_NE(juce::Component::getCurrentlyModalComponent(), nullptr);
    click(centreOf(emptyView));
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr) << "the pop-up closed";
    EXPECT_TRUE(chooserTitles.isEmpty());

    // With nothing open, the same click does what it says.
    click(centreOf(emptyView));
    EXPECT_EQ(chooserTitles, juce::StringArray({ "Load a sample into strip 3" }));
    EXPECT_EQ(window.selectedStrip(), 2);
    press({ wave.getX() + 2, wave.getCentreY() }, { wave.getCentreX(), wave.getCentreY() }); // the start marker
    EXPECT_FALSE(juce::approximatelyEqual(player.markerS.target(), start)
                 && juce::approximatelyEqual(player.markerE.target(), end)
                 && juce::approximatelyEqual(player.markerL.target(), loop))
        << "a drag with no menu open moves a marker";
}

// A menu item is still chosen by its own click: only a press outside every menu is held back.
TEST_F(DismissingClick, AMenuItemStillTakesItsClick)
{
    auto& field = window.strip(0).controls.length;
    const int before = field.getSelected();
    click(centreOf(field));
    juce::Component::SafePointer<juce::Component> menuWindow(juce::Component::getCurrentlyModalComponent());
    ASSERT_NE(menuWindow, nullptr) << "a click on LEN opens its menu";
    // Its middle item, as the display would hand the click to the menu's own window; the menu
    // takes a release only 250 ms after it opened.
    const auto item = juce::Point<int>(menuWindow->getWidth() / 2, menuWindow->getHeight() / 2);
    for (const bool down : { false, true, false })
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
        ASSERT_NE(menuWindow, nullptr) << "the menu stays open until its item is clicked";
        send(*menuWindow, item, down);
    }
    corvel::test::pumpUntil([&] { return field.getSelected() != before; });
    EXPECT_NE(field.getSelected(), before);
    EXPECT_FALSE(corvel::ui::isHoldingDismissingClick());
}
} // namespace
