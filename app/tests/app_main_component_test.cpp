#include "AudioTestEnv.h"
#include "MainComponent.h"
#include "TempAppData.h"

#include "corvel/app/Diagnostics.h"
#include "corvel/rig/Rig.h"
#include "corvel/ui/SettingsWindow.h"

#include <gtest/gtest.h>

namespace
{
struct QuietRig : public corvel::Rig
{
    juce::String statusText() const override { return "no audio device"; }
};

TEST(MainComponent, RecentProjectsPutTheNewestFirstWithoutRepeats)
{
    corvel::test::TempAppData appData;
    for (int i = 0; i < 12; ++i)
        MainComponent::addRecentProject("/music/song " + juce::String(i) + ".corvel");
    MainComponent::addRecentProject("/music/song 5.corvel");

    juce::StringArray lines;
    lines.addLines(appData.appData().getChildFile("recent-projects.txt").loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ(lines.size(), MainComponent::kRecentProjectsKept);
    EXPECT_EQ(lines[0], "/music/song 5.corvel");
    EXPECT_EQ(lines[1], "/music/song 11.corvel");
    EXPECT_EQ(lines.indexOf("/music/song 5.corvel", false, 1), -1);
    EXPECT_EQ(lines.indexOf("/music/song 1.corvel"), -1); // the oldest fell off
}

TEST(MainComponent, WritesTheStartupHeaderAndNothingAsksToSaveOnTheWayOut)
{
    corvel::test::TempAppData appData;
    QuietRig rig;
    rig.onMasterTake = [](corvel::Rig::MasterTake) {};
    {
        MainComponent content(rig);
        EXPECT_EQ(content.getWidth(), 1420);
        EXPECT_EQ(content.getHeight(), 900);
    }
    EXPECT_FALSE(rig.onMasterTake);
    EXPECT_TRUE(corvel::diagnostics::readAll().contains(corvel::diagnostics::startupHeader("app")));
}

TEST(MainComponent, SettingsOpenOnTheAskedPageInOneWindow)
{
    if (! corvel::test::displayIsAvailable())
        GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
    corvel::test::TempAppData appData;
    QuietRig rig;
    MainComponent content(rig);
    EXPECT_EQ(content.settingsWindow(), nullptr);

    const std::pair<int, int> pages[] = { { 7, 7 }, { 10, 10 }, { -1, 0 }, { 11, 0 }, { 8, 8 } };
    for (const auto& [asked, shown] : pages)
    {
        content.openSettings(asked);
        ASSERT_NE(content.settingsWindow(), nullptr);
        EXPECT_EQ(content.settingsWindow()->currentPage(), shown) << asked;
        EXPECT_TRUE(content.settingsWindow()->isVisible());
    }
    auto* window = content.settingsWindow();
    window->closeButtonPressed();
    content.ensureSettings();
    EXPECT_EQ(content.settingsWindow(), window);
    window->showAndRefresh();
    EXPECT_EQ(window->currentPage(), 8); // the current tab stays
}
} // namespace
