// The RENDER page as the main window wires it: the settings window's RENDER tab, the strips as
// its providers, the CREATE panel's requests and the start-up hook.

#include "../../ui/tests/support/WidgetTesting.h"
#include "AudioTestEnv.h"
#include "StandInWindow.h"

#include "corvel/render/RenderKind.h"
#include "corvel/ui/settings/RenderPage.h"
#include "corvel/ui/settings/SettingsWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

using corvel::test::StandInRig;
using corvel::ui::RenderPage;
using corvel::ui::SettingsWindow;

namespace
{
struct Done
{
    int calls = 0;
    juce::StringArray files;
    juce::String status;
    corvel::ui::CreatePanel::RenderDone callback()
    {
        return [this](juce::StringArray f, juce::String s) {
            ++calls;
            files = std::move(f);
            status = std::move(s);
        };
    }
};

juce::File sine(const juce::File& folder, const juce::String& name)
{
    folder.createDirectory();
    const auto file = folder.getChildFile(name + ".wav");
    EXPECT_TRUE(corvel::test::writeSineWav(file, 48000.0, 2, 24000));
    return file;
}

int filesIn(const juce::File& folder) { return folder.findChildFiles(juce::File::findFiles, false, "*").size(); }
} // namespace

TEST(RenderPageWiring, TheRenderTabRendersTheStripsPlayersForTheCreatePanel)
{
    CORVEL_NEEDS_DISPLAY();
    corvel::test::TempAppData appData;
    StandInRig rig;
    MainComponent window{ rig };
    const auto kick = sine(appData.home().getChildFile("samples"), "kick");
    window.loadSample(2, kick);

    Done done;
    window.renderPlayers({ 2, 5 }, corvel::ui::RenderKind::Copies, done.callback());
    ASSERT_NE(window.settingsWindow(), nullptr);
    RenderPage* page = window.settingsWindow()->renderPage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(window.settingsWindow()->isVisible()); // a CREATE request does not open the window
    EXPECT_EQ(page->row(2).name, "kick");
    EXPECT_TRUE(page->row(2).copyable);
    EXPECT_FALSE(page->row(5).loaded);

    ASSERT_TRUE(corvel::test::pumpUntil([&] { return done.calls > 0; }, 20000));
    EXPECT_EQ(done.status, "1 file written");
    ASSERT_EQ(done.files.size(), 1);
    EXPECT_EQ(juce::File(done.files[0]), RenderPage::defaultFolder().getChildFile("03 kick.wav"));

    window.openSettings(SettingsWindow::kRender);
    EXPECT_EQ(window.settingsWindow()->currentPage(), SettingsWindow::kRender);
    EXPECT_TRUE(page->isVisible());
}

TEST(RenderPageWiring, TheHookOpensTheRenderPageAndCopiesEveryLoadedPlayer)
{
    CORVEL_NEEDS_DISPLAY();
    corvel::test::TempAppData appData;
    const auto project = appData.home().getChildFile("songs").getChildFile("two.corvel");
    {
        StandInRig rig;
        MainComponent window{ rig };
        window.loadSample(0, sine(appData.home().getChildFile("samples"), "kick"));
        window.loadSample(3, sine(appData.home().getChildFile("samples"), "hat"));
        bool saved = false;
        window.saveProject(project, [&](bool ok) { saved = ok; });
        ASSERT_TRUE(saved);
    }

    ::setenv("CORVEL_OPEN", project.getFullPathName().toRawUTF8(), 1);
    ::setenv("CORVEL_RENDER", "2", 1);
    StandInRig rig;
    MainComponent window{ rig };
    ::unsetenv("CORVEL_OPEN");
    ::unsetenv("CORVEL_RENDER");
    ASSERT_NE(window.settingsWindow(), nullptr);
    EXPECT_EQ(window.settingsWindow()->currentPage(), SettingsWindow::kRender);
    RenderPage* page = window.settingsWindow()->renderPage();
    ASSERT_NE(page, nullptr);
    // It starts once the project's samples are in from the loader.
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return page->worker() != nullptr; }, 20000));
    EXPECT_EQ(page->rowState(0), 2);
    EXPECT_EQ(page->rowState(3), 2);
    ASSERT_TRUE(corvel::test::pumpUntil([&] { return page->worker()->isFinished(); }, 20000));
    EXPECT_EQ(page->worker()->status(), "2 files written");
    const auto folder = RenderPage::defaultFolder();
    EXPECT_TRUE(folder.getChildFile("01 kick.wav").existsAsFile());
    EXPECT_TRUE(folder.getChildFile("04 hat.wav").existsAsFile());
    EXPECT_EQ(filesIn(folder), 2);
    window.settingsWindow()->setVisible(false);
}
