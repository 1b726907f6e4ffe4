// The settings window: its tabs with and without an audio device, pages opened by number, and
// the snapshot of all eleven tabs.

#include "support/FakeDeviceType.h"
#include "support/SettingsRig.h"
#include "support/WidgetTesting.h"

#include "AudioTestEnv.h"
#include "TempAppData.h"

#include "corvel/ui/ai/AiPanel.h"
#include "corvel/ui/mapping/MappingPage.h"
#include "corvel/ui/settings/SettingsWindow.h"
#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

using corvel::ui::SettingsWindow;

namespace
{
juce::StringArray tabNames(SettingsWindow& window) { return window.tabbed().getTabNames(); }

struct Settings : public ::testing::Test
{
    void SetUp() override
    {
        if (! corvel::test::displayIsAvailable())
            GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
    }
    corvel::test::TempAppData appData;
    corvel::test::SettingsRig rig;
};

TEST_F(Settings, WithoutADeviceSevenTabsAndTheDevicePagesOpenGeneral)
{
    auto window = rig.window();
    EXPECT_EQ(tabNames(*window),
              juce::StringArray({ "GENERAL", "AI", "SAMPLES", "TIME-STRETCH", "PROJECTS", "RENDER", "ABOUT" }));
    EXPECT_EQ(window->getName(), juce::String::fromUTF8("Corvel — settings"));
    EXPECT_EQ(window->getWidth(), 900);
    EXPECT_EQ(window->getHeight(), 660);
    ASSERT_NE(window->getConstrainer(), nullptr);
    EXPECT_EQ(window->getConstrainer()->getMinimumWidth(), 760);
    EXPECT_EQ(window->getConstrainer()->getMaximumHeight(), 1600);
    EXPECT_EQ(window->ioPage(), nullptr);
    EXPECT_EQ(window->mappingPage(), nullptr);

    const struct
    {
        int page;
        int tab;
    } opens[] = { { SettingsWindow::kMapping, 0 },
                  { SettingsWindow::kIo, 0 },
                  { SettingsWindow::kSamples, 2 },
                  { SettingsWindow::kTimeStretch, 3 },
                  { SettingsWindow::kAbout, 6 } };
    for (const auto& o : opens)
    {
        window->showPage(o.page);
        EXPECT_EQ(window->tabbed().getCurrentTabIndex(), o.tab) << o.page;
        EXPECT_TRUE(window->isVisible());
    }
    window->closeButtonPressed();
    EXPECT_FALSE(window->isVisible());
    window->showAndRefresh(); // the tab stays
    EXPECT_EQ(window->currentPage(), SettingsWindow::kAbout);

    // The AI panel wakes (its unlock) only when a show finds its tab current.
    ASSERT_NE(window->aiPanel(), nullptr);
    EXPECT_FALSE(window->aiPanel()->isUnlocked());
    window->showPage(SettingsWindow::kAi);
    EXPECT_TRUE(corvel::test::pumpUntil([&] { return window->aiPanel()->isUnlocked(); }));
}

TEST_F(Settings, EscapeAndCtrlWCloseTheWindowOtherKeysDoNot)
{
    auto window = rig.window();
    const struct
    {
        juce::KeyPress key;
        bool closes;
    } keys[] = { { juce::KeyPress(juce::KeyPress::escapeKey), true },
                 { juce::KeyPress('w', juce::ModifierKeys::commandModifier, 0), true },
                 { juce::KeyPress('w'), false },
                 { juce::KeyPress(juce::KeyPress::returnKey), false } };
    for (const auto& k : keys)
    {
        window->showPage(SettingsWindow::kGeneral);
        window->keyPressed(k.key);
        EXPECT_EQ(! window->isVisible(), k.closes) << k.key.getTextDescription();
    }
}

TEST_F(Settings, WithADeviceElevenTabsWithGeneralFirst)
{
    juce::AudioDeviceManager devices;
    corvel::test::openFakeDevice(devices, { "Mic", "2" });
    auto window = rig.window(&devices);
    EXPECT_EQ(tabNames(*window), juce::StringArray({ "GENERAL", "AI", "SAMPLES", "I/O", "AUDIO", "MIDI", "MAPPING",
                                                     "TIME-STRETCH", "PROJECTS", "RENDER", "ABOUT" }));
    for (int page = 0; page < SettingsWindow::kPageCount; ++page)
    {
        window->showPage(page);
        EXPECT_EQ(window->currentPage(), page);
        EXPECT_EQ(window->tabbed().getCurrentTabName(), tabNames(*window)[window->tabIndexOf(page)]);
    }
    EXPECT_NE(window->mappingPage(), nullptr);

    window->showPage(SettingsWindow::kGeneral);
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return window->isShowing(); }));
    auto& tabs = window->tabbed();
    const auto image = tabs.createComponentSnapshot(tabs.getLocalBounds());
    corvel::test::savePng(image, "settings_window_eleven_tabs");
    // The current tab's page is painted below the bar on the window's background.
    EXPECT_TRUE(
        corvel::test::colourNear(image.getPixelAt(tabs.getWidth() - 4, tabs.getHeight() - 4), theme::colours().window));
    for (const int page : { SettingsWindow::kTimeStretch, SettingsWindow::kProjects })
    {
        window->showPage(page);
        corvel::test::savePng(tabs.createComponentSnapshot(tabs.getLocalBounds()),
                              "settings_window_" + tabs.getCurrentTabName().toLowerCase());
    }
}

TEST_F(Settings, TheMappingTabIsCurrentWheneverItIsShown)
{
    juce::AudioDeviceManager devices;
    corvel::test::openFakeDevice(devices, { "Mic", "2" });
    rig.registry.add(
        "t.bpm", "MASTER BPM", "TRANSPORT", corvel::ui::MapTargetKind::Continuous, [](float) {}, [] { return 0.0f; },
        nullptr);
    corvel::ui::MidiMap::Binding cc2;
    cc2.type = corvel::ui::MidiMapType::Cc;
    cc2.number = 2;
    rig.map.assign(cc2, "t.bpm");
    auto window = rig.window(&devices);
    auto* page = window->mappingPage();
    ASSERT_NE(page, nullptr);
    const auto moved = [this](float min) { rig.map.bindingAt(0)->min = min; };

    // A controller moves (nothing the page polls) while another tab is up, or the window is closed.
    window->showPage(SettingsWindow::kMapping);
    window->showPage(SettingsWindow::kGeneral);
    moved(0.2f);
    window->showPage(SettingsWindow::kMapping);
    ASSERT_EQ(page->listRows().size(), 1u);
    EXPECT_EQ(page->listRows()[0].range, "20-100%");
    window->closeButtonPressed();
    moved(0.3f);
    window->showPage(SettingsWindow::kMapping);
    EXPECT_EQ(page->listRows()[0].range, "30-100%");
}
} // namespace
