// The main window's tooltips on a real desktop: its one tooltip window with the theme's Look,
// the tips the mouse finds over the strips, the top bar and the scenes panel, and a tip shown
// after the pointer rests.

#include "../../ui/tests/support/WidgetTesting.h"
#include "StandInWindow.h"

#include "AudioTestEnv.h"

#include "corvel/ui/master/BuildButton.h"
#include "corvel/ui/scenes/ScenesPanel.h"
#include "corvel/ui/settings/ProjectsPage.h"
#include "corvel/ui/settings/SettingsWindow.h"
#include "corvel/ui/widgets/Look.h"
#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Tooltips : public corvel::test::StandInWindow
{
    void SetUp() override
    {
        if (! corvel::test::displayIsAvailable())
            GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
        window.setTopLeftPosition(0, 0);
        window.addToDesktop(juce::ComponentPeer::windowAppearsOnTaskbar);
        window.setVisible(true);
        // A tooltip window shows tips only while the program is the one in front.
        ASSERT_TRUE(corvel::test::takeTheDisplaysFocus(window));
        for (auto* child : window.getChildren())
            if (auto* found = dynamic_cast<juce::TooltipWindow*>(child))
                tips = found;
        ASSERT_NE(tips, nullptr);
    }

    void TearDown() override
    {
        if (window.isOnDesktop())
            window.removeFromDesktop();
    }

    /** Rests the pointer on `local` (coordinates of `top`, a window of its own on the desktop) until the
        tooltip window `shower` shows; the tip it finds there, or why there is none. */
    juce::String hover(juce::Point<int> local, juce::Component& top, juce::TooltipWindow& shower)
    {
        auto mouse = juce::Desktop::getInstance().getMainMouseSource();
        // The pointer is moved, and the window is told of the move as the display would tell it
        // (without a window manager the display's own motion events come late or not at all).
        const auto moveTo = [&](juce::Component& in, juce::Point<int> point) {
            mouse.setScreenPosition(in.localPointToGlobal(point).toFloat());
            in.getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, point.toFloat(), {},
                                           juce::MouseInputSource::defaultPressure, 0.0f,
                                           juce::Time::currentTimeMillis());
            return mouse.getComponentUnderMouse() == in.getComponentAt(point);
        };
        juce::String why;
        // Tests running beside this one open windows of their own, and a tip shows only while
        // this program is in front: the wait is kept short, and a try that lost the front is made
        // again.
        shower.setMillisecondsBeforeTipAppears(150);
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            top.toFront(true);
            corvel::test::pumpUntil([] { return juce::Process::isForegroundProcess(); }, 1000);
            // Off every tip first, so each tip waits its delay and shows on its own.
            moveTo(window, { 700, 500 });
            corvel::test::pumpUntil([&] { return ! tips->isVisible() && ! shower.isVisible(); }, 2000);
            if (! moveTo(top, local))
                return "(the pointer is not over that point)";
            const bool shown = corvel::test::pumpUntil([&] { return shower.isVisible(); }, 3000);
            // The display has one pointer, and a test beside this one may move it meanwhile.
            auto* under = mouse.getComponentUnderMouse();
            if (under != top.getComponentAt(local))
            {
                why = "(the pointer was moved away)";
                continue;
            }
            if (shown)
                return shower.getTipFor(*under);
            why = juce::Process::isForegroundProcess() ? "(no tip)" : "(no tip: another program was in front)";
        }
        return why;
    }

    juce::String hover(juce::Point<int> local) { return hover(local, window, *tips); }

    /** Every component under the window whose own tooltip is `tip`. */
    std::vector<juce::Component*> holding(const juce::String& tip)
    {
        std::vector<juce::Component*> found;
        std::function<void(juce::Component&)> walk = [&](juce::Component& c) {
            if (auto* client = dynamic_cast<juce::SettableTooltipClient*>(&c))
                if (c.isShowing() && client->getTooltip() == tip)
                    found.push_back(&c);
            for (auto* child : c.getChildren())
                walk(*child);
        };
        walk(window);
        return found;
    }

    juce::Point<int> centreOf(juce::Component& c) { return window.getLocalArea(&c, c.getLocalBounds()).getCentre(); }

    juce::TooltipWindow* tips = nullptr;
};

TEST_F(Tooltips, OneTooltipWindowInTheThemesLookWhichEveryMenuAndDialogShares)
{
    int count = 0;
    for (auto* child : window.getChildren())
        count += dynamic_cast<juce::TooltipWindow*>(child) != nullptr ? 1 : 0;
    EXPECT_EQ(count, 1);
    auto* look = dynamic_cast<theme::Look*>(&tips->getLookAndFeel());
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(&juce::LookAndFeel::getDefaultLookAndFeel(), look);
    EXPECT_EQ(look->findColour(juce::TooltipWindow::backgroundColourId), theme::colours().raised);
}

TEST_F(Tooltips, EachTipSetOnTheWindowIsTheOneTheTooltipWindowFindsUnderTheMouse)
{
    const char* const tips_[] = {
        "Previous sample in this player's crate",
        "Next sample in this player's crate",
        "Strip settings",
        "What this strip plays: the producer picks samples of it",
        "Screenshots: save this moment, jump back to it on the bar",
    };
    for (const char* tip : tips_)
    {
        const auto holders = holding(tip);
        ASSERT_FALSE(holders.empty()) << tip;
        // Nothing lies over any of them: the component under its centre is itself.
        for (auto* holder : holders)
        {
            auto* hit = window.getComponentAt(centreOf(*holder));
            ASSERT_EQ(hit, holder) << tip;
            EXPECT_EQ(tips->getTipFor(*hit), tip);
        }
    }
}

TEST_F(Tooltips, TipsThatDependOnWhereTheMouseRestsShowAfterTheDelay)
{
    window.loadSample(0, wav("tone"));
    auto& name = window.strip(0).nameLabel;
    EXPECT_EQ(hover(centreOf(name)), name.getTooltip());
    EXPECT_TRUE(name.getTooltip().startsWith("tone")) << name.getTooltip();

    corvel::ui::BuildButton* create = nullptr;
    std::function<void(juce::Component&)> find = [&](juce::Component& c) {
        if (auto* b = dynamic_cast<corvel::ui::BuildButton*>(&c))
            create = b;
        for (auto* child : c.getChildren())
            find(*child);
    };
    find(window);
    ASSERT_NE(create, nullptr);
    const auto button = window.getLocalArea(create, create->getLocalBounds());
    EXPECT_EQ(hover({ button.getRight() - corvel::ui::BuildButton::kSettingsWidth / 2, button.getCentreY() }),
              "Create settings: what the next CREATE may touch");

    // Shown in the Look's colours: its face is the palette's raised surface.
    const auto shot = tips->createComponentSnapshot(tips->getLocalBounds());
    EXPECT_TRUE(corvel::test::colourNear(shot.getPixelAt(shot.getWidth() / 2, 2), theme::colours().raised, 3));
    // A tip never takes a click or a drag from the control it lies over.
    EXPECT_NE(window.getComponentAt(window.getLocalArea(tips, tips->getLocalBounds()).getCentre()), tips);

    window.toggleScenesPanel();
    auto* scenes = window.scenesPanel();
    ASSERT_NE(scenes, nullptr);
    ASSERT_TRUE(scenes->isShowing());
    const auto fill = window.getLocalArea(scenes, scenes->fillBox());
    const auto fillTip = hover(fill.getCentre());
    EXPECT_EQ(fillTip, juce::String::fromUTF8("No fill written yet — press CREATE with SONG and FILLS on, or draw "
                                              "one in the EDIT WINDOW's FILL view."));
}

TEST_F(Tooltips, TheSettingsWindowShowsItsOwnTipsTheMainWindowsStaysHidden)
{
    window.ensureSettings();
    auto* settings = window.settingsWindow();
    ASSERT_NE(settings, nullptr);
    settings->showPage(corvel::ui::SettingsWindow::kProjects);
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return settings->isShowing() && settings->getPeer() != nullptr; }));
    auto& own = settings->tooltips();
    EXPECT_NE(&own, tips);
    EXPECT_NE(dynamic_cast<theme::Look*>(&own.getLookAndFeel()), nullptr);

    auto& save = settings->projectsPage().saveButton;
    const auto at = settings->getLocalArea(&save, save.getLocalBounds()).getCentre();
    EXPECT_EQ(hover(at, *settings, own), "Ctrl+S");
    if (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() == &save)
    {
        EXPECT_FALSE(tips->isVisible()) << "one tip at a time, from the window it belongs to";
    }
    settings->setVisible(false);
}
} // namespace
