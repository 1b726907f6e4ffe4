// The PROJECTS page over a recent-projects fixture: captions, entries that are gone, an empty
// list, and the buttons' callbacks.

#include "TempAppData.h"
#include "support/WidgetTesting.h"

#include "corvel/project/RecentProjects.h"
#include "corvel/ui/settings/ProjectsPage.h"
#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

using corvel::ui::ProjectsPage;

namespace
{
struct ProjectsPageTest : public ::testing::Test
{
    corvel::test::TempAppData appData;

    void writeRecent(const juce::String& text)
    {
        const auto file = corvel::project::recentProjectsFile();
        file.getParentDirectory().createDirectory();
        ASSERT_TRUE(file.replaceWithText(text));
    }
};

TEST_F(ProjectsPageTest, RecentEntriesAreNamedAndOnlyThoseThatExistOpen)
{
    const auto night = appData.home().getChildFile("Night.mix.corvel");
    ASSERT_TRUE(night.replaceWithText("{}"));
    const auto folder = appData.home().getChildFile("folder.corvel");
    ASSERT_TRUE(folder.createDirectory());
    writeRecent("C:\\Music\\Night.mix.corvel\r\n" + night.getFullPathName() + "\r\n\r\nC:\\Music\\Untitled\r\n"
                + folder.getFullPathName() + "\r\n");

    ProjectsPage page;
    page.setSize(900, 600);
    std::vector<juce::File> opened;
    page.onOpenRecent = [&](const juce::File& f) { opened.push_back(f); };
    const auto& buttons = page.recentButtons();
    ASSERT_EQ(buttons.size(), 4u);
    EXPECT_EQ(page.recentHeading(), "RECENT");
    const struct
    {
        const char* caption;
        bool exists;
    } expected[] = { { "Night.mix", false }, { "Night.mix", true }, { "Untitled", false }, { "folder", false } };
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        EXPECT_EQ(buttons[i]->glyph, expected[i].caption) << i;
        EXPECT_EQ(buttons[i]->colour, expected[i].exists ? theme::colours().green : theme::colours().textDim) << i;
        EXPECT_EQ(buttons[i]->getTooltip(), page.recentLines()[(int) i]);
        EXPECT_GT(buttons[i]->getHeight(), 0);
        corvel::test::clickAt(*buttons[i], { 4.0f, 4.0f });
    }
    ASSERT_EQ(opened.size(), 1u); // the gone and the folder entries are inert
    EXPECT_EQ(opened[0], night);
}

TEST_F(ProjectsPageTest, BlankOrMissingListsSayNoRecentProjects)
{
    ProjectsPage missing;
    EXPECT_EQ(missing.recentHeading(), "NO RECENT PROJECTS");
    writeRecent("\r\n  \r\n\n");
    ProjectsPage blank;
    EXPECT_TRUE(blank.recentButtons().empty());
    EXPECT_EQ(blank.recentHeading(), "NO RECENT PROJECTS");
    // Only a refresh reads the file again.
    writeRecent("/songs/a.corvel\r\n");
    EXPECT_TRUE(blank.recentButtons().empty());
    blank.refresh();
    EXPECT_EQ(blank.recentButtons().size(), 1u);
}

TEST_F(ProjectsPageTest, TheThreeButtonsCallTheirCallbacks)
{
    ProjectsPage page;
    page.setSize(900, 600);
    for (auto* b : { &page.newButton, &page.saveButton, &page.openButton })
        corvel::test::clickAt(*b, { 4.0f, 4.0f }); // empty callbacks: nothing happens
    juce::String calls;
    page.onNewProject = [&] { calls << "new "; };
    page.onSaveProject = [&] { calls << "save "; };
    page.onOpenProject = [&] { calls << "open"; };
    for (auto* b : { &page.newButton, &page.saveButton, &page.openButton })
        corvel::test::clickAt(*b, { 4.0f, 4.0f });
    EXPECT_EQ(calls, "new save open");
    EXPECT_EQ(page.saveButton.getTooltip(), "Ctrl+S");
    EXPECT_EQ(page.newButton.getTooltip(), juce::String::fromUTF8("Clear every strip and start again — Ctrl+N"));
}
} // namespace
