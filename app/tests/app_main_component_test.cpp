#include "AudioTestEnv.h"
#include "SettleLoads.h"
#include "TempAppData.h"
#include "WaitUntil.h"
#include "mainwindow/MainComponent.h"

#include "TestWav.h"

#include "corvel/ai/KeyStore.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/library/TagsCsv.h"
#include "corvel/rig/Rig.h"
#include "corvel/ui/settings/ProjectsPage.h"
#include "corvel/ui/settings/SettingsWindow.h"
#include "corvel/ui/widgets/Theme.h"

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

TEST(MainComponent, ALargeLibraryIsReadBesideTheStartAndABuildBeforeItIsInWaitsForIt)
{
    corvel::test::TempAppData appData;
    const auto kick = appData.home().getChildFile("samples/kick.wav");
    ASSERT_TRUE(kick.getParentDirectory().createDirectory());
    ASSERT_TRUE(corvel::test::writeSineWav(kick, 48000.0, 2, 4800));
    std::vector<corvel::library::SampleTags> rows(20001);
    rows[0].path = kick.getFullPathName().toStdString();
    rows[0].instrument = corvel::library::tagField<int32_t>(0, 0.9f, corvel::library::TagSource::filename);
    rows[0].kind = corvel::library::tagField<int32_t>(1, 0.9f, corvel::library::TagSource::filename);
    for (size_t i = 1; i < rows.size(); ++i)
    {
        rows[i].path = "/elsewhere/Snares/snare " + std::to_string(i) + ".wav"; // no kind: the kind pass looks
        rows[i].instrument = corvel::library::tagField<int32_t>(2, 0.9f, corvel::library::TagSource::filename);
    }
    const std::string table = corvel::library::writeTagsFile(rows);
    ASSERT_TRUE(appData.appData().createDirectory());
    ASSERT_TRUE(appData.appData().getChildFile("tags.csv").replaceWithData(table.data(), table.size()));

    QuietRig rig;
    MainComponent content(rig);
    EXPECT_FALSE(content.tagLibrary().rowsIn()) << "the window did not wait for the table";
    for (auto& slot : content.createSettings().slots)
    {
        slot.on = true;
        slot.mode = corvel::ui::CreateMode::Ai;
    }
    corvel::library::SheetHead plan;
    plan.target.bpm = 120;
    content.buildByName(plan, {});
    EXPECT_TRUE(content.tagLibrary().rowsIn());
    ASSERT_TRUE(corvel::test::settleLoads(content));
    EXPECT_EQ(content.players()[0].samplePath, kick.getFullPathName()) << "the build picked from the whole library";

    // Once the rows are in, the kind pass starts on those its names leave open.
    EXPECT_TRUE(corvel::test::pumpUntil(
        [] { return corvel::diagnostics::readAll().contains("kind pass: 20000 rows have no kind yet"); }));
    EXPECT_TRUE(corvel::diagnostics::readAll().contains("library: 20001 rows in from tags.csv"));
}

TEST(MainComponent, StartingMovesAnOlderPlainKeyOutOfAiJsonIntoTheKeyStore)
{
    corvel::test::TempAppData appData;
    const juce::String key = "sk-ant-api03-" + juce::String::repeatedString("k", 80);
    ASSERT_TRUE(appData.appData().createDirectory());
    const auto aiJson = appData.appData().getChildFile("ai.json");
    ASSERT_TRUE(aiJson.replaceWithText("{\"provider\":\"anthropic\",\"anthropic_key\":\"" + key + "\"}"));
    QuietRig rig;
    {
        MainComponent content(rig);
        EXPECT_EQ(corvel::ui::readKey("anthropic"), key);
        EXPECT_FALSE(aiJson.loadFileAsString().contains("_key"));
        EXPECT_TRUE(aiJson.loadFileAsString().contains("anthropic")) << "the rest of the file stays";
    }
    EXPECT_FALSE(corvel::diagnostics::readAll().contains(key.substring(13, 40)));
}

TEST(MainComponent, TheTopBarCarriesTheStatusLineTheClickAndTheScreens)
{
    corvel::test::TempAppData appData;
    QuietRig rig;
    MainComponent content(rig);
    auto& bar = content.masterBar();
    EXPECT_EQ(bar.getBounds(), juce::Rectangle<int>(0, 0, 1420, 52));
    content.setSize(1420, 30);
    EXPECT_EQ(bar.getHeight(), 30);
    content.setSize(1420, 900);

    EXPECT_EQ(bar.statusText(), "no audio device");
    EXPECT_EQ(bar.statusTone(), theme::colours().amber);
    using Tone = MasterTakeFlow::Tone;
    const std::pair<Tone, juce::Colour> tones[] = { { Tone::recording, theme::colours().red },
                                                    { Tone::ok, theme::colours().green },
                                                    { Tone::warning, theme::colours().amber } };
    for (const auto& [tone, colour] : tones)
    {
        content.masterTakes().showStatus("take " + juce::String((int) tone), tone);
        EXPECT_EQ(bar.statusText(), "take " + juce::String((int) tone));
        EXPECT_EQ(bar.statusTone(), colour);
    }

    bar.clickPill().onClick();
    EXPECT_TRUE(rig.click.enabled.load());
    bar.clickLevelKnob().setValue(0.2f, true);
    EXPECT_FLOAT_EQ(rig.click.level.target(), 0.2f);
    EXPECT_NE(content.mapRegistry().find("t.click"), nullptr);

    for (int screen : { 2, 0, 1 })
    {
        EXPECT_TRUE(content.keyPressed(juce::KeyPress('1' + screen, juce::ModifierKeys::ctrlModifier, 0)));
        EXPECT_EQ(bar.screen(), screen);
    }
    EXPECT_FALSE(content.keyPressed(juce::KeyPress('4', juce::ModifierKeys::ctrlModifier, 0)));

    // The bar catches up with the transport on every fifth tick of the timer.
    rig.transport.setPlaying(true);
    int ticks = 0;
    while (! bar.playButton().playing && ticks < 10)
    {
        content.timerTick();
        ++ticks;
    }
    EXPECT_GE(ticks, 1);
    EXPECT_LE(ticks, 5);
    EXPECT_EQ(bar.statusLine(), bar.statusText()); // no block was dropped
}

TEST(MainComponent, TheEffectsBarRunsAlongTheBottomWithRecordControlsOnlyForALiveHost)
{
    corvel::test::TempAppData appData;
    {
        QuietRig rig;
        MainComponent content(rig);
        auto& fx = content.masterFxBar();
        // The edit window's tab takes the bottom left corner.
        EXPECT_EQ(content.editorTab().getBounds(), juce::Rectangle<int>(0, 900 - 80, 64, 80));
        EXPECT_EQ(fx.getBounds(), juce::Rectangle<int>(64, 900 - 80, 1420 - 64, 80));
        EXPECT_FALSE(fx.hasRecordControls());
        EXPECT_NE(content.mapRegistry().find("m.volume"), nullptr);
        EXPECT_EQ(content.mapRegistry().find("m.record"), nullptr);
        content.setSize(1420, 100); // 48 px left under the top bar
        EXPECT_EQ(fx.getHeight(), 48);
        content.setSize(1420, 900);

        rig.engine.master.outputPeak = 0.5f; // the fader's meter follows on a fifth tick
        for (int i = 0; i < 5; ++i)
            content.timerTick();
        EXPECT_GT(fx.masterFader().getLevel(), 0.0f);
    }
    struct LiveRig : public QuietRig
    {
        bool canRecordMaster() const override { return true; }
    } live;
    MainComponent content(live);
    EXPECT_TRUE(content.masterFxBar().hasRecordControls());
    EXPECT_NE(content.mapRegistry().find("m.record"), nullptr);
    EXPECT_NE(content.mapRegistry().find("m.format"), nullptr);
}

TEST(MainComponent, SettingsOpenOnTheAskedPageInOneWindow)
{
    if (! corvel::test::displayIsAvailable())
        GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
    corvel::test::TempAppData appData;
    QuietRig rig;
    MainComponent content(rig);
    EXPECT_EQ(content.settingsWindow(), nullptr);

    // Without a device manager the device pages have no tab: they open GENERAL.
    const std::pair<int, int> pages[] = { { 7, 7 }, { 10, 10 }, { -1, 6 }, { 3, 6 }, { 11, 6 }, { 8, 8 } };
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

    // PROJECTS reads the recent list on every opening, and its buttons are the window's commands.
    auto& projects = window->projectsPage();
    EXPECT_TRUE(projects.recentButtons().empty());
    const auto song = appData.home().getChildFile("song.corvel");
    content.saveProject(song, {});
    content.openSettings(corvel::ui::SettingsWindow::kProjects);
    ASSERT_EQ(projects.recentButtons().size(), 1u);
    EXPECT_EQ(projects.recentButtons()[0]->glyph, "song");
    for (const auto* call : { &projects.onNewProject, &projects.onSaveProject, &projects.onOpenProject })
        EXPECT_TRUE(*call != nullptr);
    EXPECT_TRUE(projects.onOpenRecent != nullptr);
}
} // namespace
