#include "AudioTestEnv.h"
#include "ToolRun.h"
#include "support/WidgetTesting.h"

#include "corvel/app/GeneralSettings.h"
#include "corvel/ui/settings/AboutPage.h"
#include "corvel/ui/settings/GeneralPage.h"
#include "corvel/ui/settings/SettingsWindow.h"
#include "corvel/ui/widgets/Painters.h"
#include "support/SettingsRig.h"

#include <gtest/gtest.h>

using corvel::GeneralSettings;
using corvel::test::clickAt;
using corvel::test::colourNear;
using corvel::ui::GeneralPage;

namespace
{
class GeneralPageTest : public ::testing::Test
{
protected:
    GeneralPageTest()
    {
        GeneralSettings::get().load(); // the defaults of this fresh folder
        page.setSize(640, 560);
    }

    static void click(juce::Component& c) { clickAt(c, c.getLocalBounds().getCentre().toFloat()); }

    juce::String jq(const char* filter) const
    {
        return corvel::test::runTool({ "jq", "-r", filter, GeneralSettings::file().getFullPathName() }).trim();
    }

    corvel::test::ModeScope mode{ theme::kDark };
    GeneralPage page;
};
} // namespace

TEST_F(GeneralPageTest, TheThemeButtonsSwitchOnlyWhenTheModeChanges)
{
    EXPECT_TRUE(page.darkButton.isLit());
    EXPECT_FALSE(page.lightButton.isLit());
    const auto display = theme::displayFile();
    display.deleteFile();

    click(page.darkButton);
    EXPECT_FALSE(display.exists()); // already DARK: nothing written
    EXPECT_EQ(theme::mode(), theme::kDark);

    click(page.lightButton);
    EXPECT_EQ(theme::mode(), theme::kLight);
    EXPECT_EQ(display.loadFileAsString().trim(), "LIGHT");
    EXPECT_TRUE(page.lightButton.isLit());
    EXPECT_FALSE(page.darkButton.isLit());

    click(page.darkButton);
    EXPECT_EQ(display.loadFileAsString().trim(), "DARK");
    EXPECT_TRUE(page.darkButton.isLit());
}

TEST_F(GeneralPageTest, HowAPlayerStartsIsSavedInTheGeneralSettings)
{
    EXPECT_TRUE(page.shutButton.isLit());
    EXPECT_EQ(page.gridChoice.getSelected(), 2);
    EXPECT_EQ(page.gridChoice.shownText(), "1/16");

    click(page.openButton);
    EXPECT_TRUE(page.openButton.isLit());
    EXPECT_FALSE(page.shutButton.isLit());
    EXPECT_EQ(jq(".editRowOpen"), "true");

    page.gridChoice.onChange(5);
    EXPECT_EQ(jq(".gridIndex"), "5");
    EXPECT_EQ(page.gridChoice.shownText(), "1 bar");
    page.gridChoice.onChange(9); // held to the last grid
    EXPECT_EQ(jq(".gridIndex"), "5");

    click(page.shutButton);
    EXPECT_EQ(jq(".editRowOpen"), "false");

    // A page built later shows what was saved.
    GeneralPage again;
    EXPECT_TRUE(again.shutButton.isLit());
    EXPECT_EQ(again.gridChoice.getSelected(), 5);
}

TEST_F(GeneralPageTest, ApplyToAllAsksTheOwnerWithTheSavedChoices)
{
    click(page.applyButton); // no owner yet: nothing
    click(page.shutButton);
    page.gridChoice.onChange(2);
    std::vector<std::pair<bool, int>> applied;
    page.onApply = [&] { applied.emplace_back(GeneralSettings::get().editRowOpen, GeneralSettings::get().gridIndex); };
    click(page.applyButton);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], std::make_pair(false, 2));
}

TEST_F(GeneralPageTest, CheckForUpdatesWaitsForItsCompletion)
{
    EXPECT_FALSE(page.checkButton.isVisible()); // no launcher: the block is not there
    const auto darkWithoutUpdates = page.darkButton.getY();

    std::vector<std::function<void()>> started;
    page.setUpdateLauncher([&](std::function<void()> done) { started.push_back(std::move(done)); });
    EXPECT_TRUE(page.checkButton.isVisible());
    EXPECT_GT(page.darkButton.getY(), darkWithoutUpdates);

    click(page.checkButton);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(page.checkButton.getText(), "CHECKING...");
    EXPECT_FALSE(page.checkButton.enabled);
    click(page.checkButton);
    page.checkButton.onClick(); // even a direct call starts no second check
    EXPECT_EQ(started.size(), 1u);

    started[0]();
    EXPECT_EQ(page.checkButton.getText(), "CHECK FOR UPDATES");
    EXPECT_TRUE(page.checkButton.enabled);
    EXPECT_FALSE(page.isChecking());

    // A page gone before its check ends is left alone.
    auto doomed = std::make_unique<GeneralPage>();
    doomed->setUpdateLauncher([&](std::function<void()> done) { started.push_back(std::move(done)); });
    doomed->checkButton.onClick();
    doomed.reset();
    started.back()();
}

TEST_F(GeneralPageTest, TheLookInBothModes)
{
    page.setUpdateLauncher([](std::function<void()>) {});
    for (const auto m : { theme::kDark, theme::kLight })
    {
        theme::setMode(m);
        const auto image = corvel::test::paintOnWindow(page);
        corvel::test::savePng(image, juce::String("general_page_") + theme::modeWord(m));
        const auto& p = theme::colours();
        EXPECT_TRUE(colourNear(image.getPixelAt(2, 2), p.window));

        // The two ramps, the last rows of the page: each cell's inside is its colour at alpha 0x4c
        // over the page, its edge the full colour.
        const int width = std::min(page.getWidth() - 32, 460);
        EXPECT_EQ(page.rampBounds(0).getWidth(), width);
        const int playerTop = page.rampBounds(0).getY();
        const int effectTop = page.rampBounds(1).getY();
        EXPECT_EQ(effectTop, playerTop + 30);
        for (int i = 0; i < 8; ++i)
        {
            const int x = 16 + (int) (width / 8.0f * (i + 0.15f));
            EXPECT_TRUE(colourNear(image.getPixelAt(x, playerTop + 4),
                                   corvel::test::blend(p.window, theme::withAlphaByte(p.players[i], 0x4c))))
                << "player cell " << i;
            EXPECT_TRUE(colourNear(image.getPixelAt(x, playerTop), p.players[i])) << "player cell edge " << i;
        }
        const juce::Colour effects[7]
            = { p.fxSidechain, p.fxFilter, p.fxDelay, p.fxReverb, p.fxDrive, p.fxComp, p.fxLimit };
        for (int i = 0; i < 7; ++i)
        {
            const int x = 16 + (int) (width / 7.0f * (i + 0.15f));
            EXPECT_TRUE(colourNear(image.getPixelAt(x, effectTop + 4),
                                   corvel::test::blend(p.window, theme::withAlphaByte(effects[i], 0x4c))))
                << "effect cell " << i;
        }
        // The preview panel.
        EXPECT_TRUE(colourNear(
            image.getPixelAt(page.previewBounds().getRight() - 3, page.previewBounds().getBottom() - 3), p.panel));
    }
}

TEST_F(GeneralPageTest, TheSettingsWindowHostsThePagesWithTheMusiciansCheck)
{
    if (! corvel::test::displayIsAvailable())
        GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
    corvel::test::SettingsRig rig;
    auto owned = rig.window();
    auto& window = *owned;
    EXPECT_TRUE(window.generalPage().checkButton.isVisible());
    EXPECT_TRUE(window.aboutPage().checkButton.isVisible());
    window.setUpdateLauncher(nullptr); // a plug-in
    EXPECT_FALSE(window.generalPage().checkButton.isVisible());
    EXPECT_FALSE(window.aboutPage().checkButton.isVisible());
}
