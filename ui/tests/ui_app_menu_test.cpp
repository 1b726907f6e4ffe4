#include "AudioTestEnv.h"
#include "TempAppData.h"
#include "WaitUntil.h"

#include "corvel/io/SmallText.h"
#include "corvel/io/TextFiles.h"
#include "corvel/rig/Rig.h"
#include "corvel/ui/menu/AppMenu.h"
#include "corvel/ui/widgets/ShortcutSafeEditor.h"

#include <gtest/gtest.h>

namespace
{
using corvel::ui::AppMenu;

struct FakeContent : public AppMenu::Content
{
    juce::StringArray calls;
    void newProject() override { calls.add("new"); }
    void loadProject() override { calls.add("load"); }
    void saveProjectThen(std::function<void()> c) override { calls.add(c ? "save+" : "save"); }
    void saveProjectAs(std::function<void()> c) override { calls.add(c ? "saveAs+" : "saveAs"); }
    void openProject(const juce::File& f, bool remember) override
    {
        calls.add("open " + f.getFileName() + (remember ? " remember" : ""));
    }
    void openRecentProject(const juce::File& f) override { calls.add("recent " + f.getFileName()); }
    void openSettings(int page) override { calls.add("settings " + juce::String(page)); }
    void ensureSettings() override { calls.add("ensureSettings"); }
    corvel::ui::SettingsWindow* settingsWindow() override { return nullptr; }
};

struct FakeRig : public corvel::Rig
{
    juce::String statusText() const override { return "no audio device: the card went away"; }
};

class AppMenuTest : public ::testing::Test
{
protected:
    corvel::test::TempAppData appData;
    FakeContent content;
    FakeRig rig;
    juce::Component inside;
    juce::DocumentWindow window{ "Corvel", juce::Colours::black, juce::DocumentWindow::allButtons, false };
    std::unique_ptr<AppMenu> menu;

    void SetUp() override
    {
        inside.setSize(400, 300);
        window.setContentNonOwned(&inside, true);
        menu = std::make_unique<AppMenu>(content, rig, window);
    }
    void TearDown() override
    {
        menu.reset();
        window.clearContentComponent();
    }

    /** The window on the desktop (the keys need a peer); null when it got none. */
    juce::ComponentPeer* showWindow()
    {
        window.setBounds(50, 50, 400, 300);
        window.addToDesktop();
        window.setVisible(true);
        return window.getPeer();
    }

    void writeRecent(const juce::String& text)
    {
        ASSERT_TRUE(corvel::io::writeTextReplacing(appData.appData().getChildFile("recent-projects.txt"), text));
    }
};

struct Item
{
    int id;
    juce::String text;
    bool enabled, separator, header;
};

std::vector<Item> itemsOf(const juce::PopupMenu& menu, const juce::PopupMenu** subMenu = nullptr)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& i = it.getItem();
        items.push_back({ i.itemID, i.text, i.isEnabled, i.isSeparator, i.isSectionHeader });
        if (subMenu != nullptr && i.subMenu != nullptr)
            *subMenu = i.subMenu.get();
    }
    return items;
}

TEST_F(AppMenuTest, CommandsCarryTheirNamesKeysAndOrder)
{
    struct Row
    {
        int id;
        const char* name;
        const char* category;
        const char* key; // JUCE's description of the default key, empty for none
    };
    // clang-format off
    const Row rows[] = {
        { 0x2000, "New Project", "File", "ctrl + N" },  { 0x2001, "Open...", "File", "ctrl + O" },
        { 0x2002, "Save", "File", "ctrl + S" },         { 0x2003, "Save As...", "File", "ctrl + shift + S" },
        { 0x2004, "Export...", "File", "ctrl + shift + E" }, { 0x2005, "Exit", "File", "" },
        { 0x2006, "Settings...", "Settings", "ctrl + ," }, { 0x200D, "General", "Settings", "" },
        { 0x200B, "AI", "Settings", "" },               { 0x2011, "Samples", "Settings", "" },
        { 0x2007, "I/O", "Settings", "" },              { 0x2008, "Audio", "Settings", "" },
        { 0x2009, "MIDI", "Settings", "" },             { 0x200A, "Mapping", "Settings", "" },
        { 0x200C, "Time-Stretch", "Settings", "" },     { 0x200E, "Projects", "Settings", "" },
        { 0x200F, "Render", "Settings", "" },           { 0x2010, "About", "Settings", "" },
    };
    // clang-format on
    juce::Array<juce::CommandID> ids;
    menu->getAllCommands(ids);
    ASSERT_EQ(ids.size(), (int) std::size(rows));
    auto& manager = menu->commandManager();
    for (int i = 0; i < ids.size(); ++i)
    {
        const auto& row = rows[i];
        EXPECT_EQ(ids[i], row.id);
        const auto* info = manager.getCommandForID(row.id);
        ASSERT_NE(info, nullptr) << row.name;
        EXPECT_EQ(info->shortName, row.name);
        EXPECT_EQ(info->categoryName, row.category);
        EXPECT_EQ(info->flags, 0);
        const auto keys = manager.getKeyMappings()->getKeyPressesAssignedToCommand(row.id);
        EXPECT_EQ(keys.isEmpty() ? juce::String() : keys[0].getTextDescription(), row.key) << row.name;
        if (row.id >= 0x2007)
        {
            EXPECT_EQ(info->description, "Open the settings window on this tab");
        }
    }
    EXPECT_EQ(manager.getCommandForID(0x2004)->description,
              juce::String::fromUTF8("Get the track out — a mix, the samples, or MIDI"));
}

TEST_F(AppMenuTest, EachCommandReachesTheContent)
{
    // clang-format off
    const std::pair<int, const char*> cases[] = {
        { 0x2000, "new" },         { 0x2001, "load" },        { 0x2002, "save" },        { 0x2003, "saveAs" },
        { 0x2004, "settings 8" },  { 0x2005, "" },            { 0x2006, "ensureSettings" },
        { 0x200D, "settings 6" },  { 0x200B, "settings 4" },  { 0x2011, "settings 10" }, { 0x2007, "settings 0" },
        { 0x2008, "settings 1" },  { 0x2009, "settings 2" },  { 0x200A, "settings 3" },  { 0x200C, "settings 5" },
        { 0x200E, "settings 7" },  { 0x200F, "settings 8" },  { 0x2010, "settings 9" },
    };
    // clang-format on
    for (const auto& [id, call] : cases)
    {
        content.calls.clear();
        EXPECT_TRUE(menu->commandManager().invokeDirectly(id, false)) << id;
        EXPECT_EQ(content.calls.joinIntoString(","), call) << id;
    }
    juce::ApplicationCommandTarget::InvocationInfo unknown(0x2012);
    EXPECT_FALSE(menu->perform(unknown));
}

TEST_F(AppMenuTest, ShortcutsWorkFromTheWindowContent)
{
    // clang-format off
    const std::pair<juce::KeyPress, const char*> cases[] = {
        { juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0), "save" },
        { juce::KeyPress(',', juce::ModifierKeys::commandModifier, 0), "ensureSettings" },
        { juce::KeyPress('e', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0), "settings 8" },
        { juce::KeyPress('n', juce::ModifierKeys::commandModifier, 0), "new" },
        { juce::KeyPress('q', juce::ModifierKeys::commandModifier, 0), "" },
    };
    // clang-format on
    for (const auto& [key, call] : cases)
    {
        content.calls.clear();
        // The key reaches the key-mapping set as the window content's key listener would pass it.
        menu->commandManager().getKeyMappings()->keyPressed(key, &inside);
        corvel::test::drainMessages();
        EXPECT_EQ(content.calls.joinIntoString(","), call) << key.getTextDescription();
    }
}

TEST_F(AppMenuTest, OpenRecentListsTheFileWithLabelsAndOpensOnlyExistingFiles)
{
    const auto song = appData.home().getChildFile("My Song.final.corvel");
    ASSERT_TRUE(song.replaceWithText("{}"));
    const auto folder = appData.home().getChildFile("a folder.corvel");
    ASSERT_TRUE(folder.createDirectory());
    writeRecent(song.getFullPathName() + "\r\n\r\n" + appData.home().getFullPathName() + "/gone.corvel\n"
                + "C:\\Music\\My Song.final.corvel\r" + folder.getFullPathName() + "\n/music/README\n");

    const juce::PopupMenu* recentMenu = nullptr;
    const auto fileMenu = menu->getMenuForIndex(0, "File");
    const auto file = itemsOf(fileMenu, &recentMenu);
    ASSERT_NE(recentMenu, nullptr);
    const auto recent = itemsOf(*recentMenu);
    // clang-format off
    const std::tuple<const char*, bool> expected[] = {
        { "My Song.final", true }, { "gone", false }, { "My Song.final", false }, { "a folder", false }, { "README", false },
    };
    // clang-format on
    ASSERT_EQ(recent.size(), std::size(expected));
    for (size_t i = 0; i < recent.size(); ++i)
    {
        EXPECT_EQ(recent[i].id, 0x3000 + (int) i);
        EXPECT_EQ(recent[i].text, std::get<0>(expected[i]));
        EXPECT_EQ(recent[i].enabled, std::get<1>(expected[i])) << i;
    }

    // File menu order: New, Open, Open Recent, -, Save, Save As, -, Export, -, Exit.
    juce::StringArray shape;
    for (const auto& item : file)
        shape.add(item.separator ? "-" : item.text);
    EXPECT_EQ(shape.joinIntoString("|"), "New Project|Open...|Open Recent|-|Save|Save As...|-|Export...|-|Exit");

    for (int id = 0x3000; id < 0x3000 + 6; ++id)
        menu->menuItemSelected(id, 0);
    EXPECT_EQ(content.calls.joinIntoString(","), "recent My Song.final.corvel");
}

TEST_F(AppMenuTest, AnOutsizedRecentFileGivesOnlyTheKeptEntries)
{
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += "/music/song " + std::to_string(i) + ".corvel\n";
    writeRecent(juce::String(many));
    const juce::PopupMenu* recentMenu = nullptr;
    const auto fileMenu = menu->getMenuForIndex(0, "File");
    itemsOf(fileMenu, &recentMenu);
    ASSERT_NE(recentMenu, nullptr);
    const auto recent = itemsOf(*recentMenu);
    ASSERT_EQ(recent.size(), (size_t) corvel::io::kRecentProjectsKept);
    EXPECT_EQ(recent.back().text, "song " + juce::String(corvel::io::kRecentProjectsKept - 1));
}

TEST_F(AppMenuTest, WithoutARecentFileOpenRecentIsEmptyAndDisabled)
{
    const auto file = itemsOf(menu->getMenuForIndex(0, "File"));
    const auto recent = std::find_if(file.begin(), file.end(), [](const Item& i) { return i.text == "Open Recent"; });
    ASSERT_NE(recent, file.end());
    EXPECT_FALSE(recent->enabled);
    menu->menuItemSelected(0x3000, 0);
    EXPECT_TRUE(content.calls.isEmpty());
}

TEST_F(AppMenuTest, SettingsMenuEndsWithTheRigStatus)
{
    const auto items = itemsOf(menu->getMenuForIndex(1, "Settings"));
    juce::StringArray shape;
    for (const auto& item : items)
        shape.add(item.separator ? "-" : item.text);
    EXPECT_EQ(shape.joinIntoString("|"),
              "Settings...|-|General|AI|Samples|I/O|Audio|MIDI|Mapping|Time-Stretch|Projects|"
              "Render|About|-|no audio device: the card went away");
    EXPECT_TRUE(items.back().header);
    EXPECT_EQ(menu->getMenuBarNames().joinIntoString(","), "File,Settings");
}

TEST_F(AppMenuTest, InstallsItselfAsTheMenuBarAndLeavesCleanly)
{
    EXPECT_NE(window.getMenuBarComponent(), nullptr);
    menu.reset();
    EXPECT_EQ(window.getMenuBarComponent(), nullptr);
}

TEST_F(AppMenuTest, ShortcutsReachTheMenuFromAFocusedChildUntilTheMenuIsGone)
{
    if (! corvel::test::displayIsAvailable())
        GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
    juce::TextButton child("child");
    child.setWantsKeyboardFocus(true);
    child.setBounds(10, 10, 80, 30);
    inside.addAndMakeVisible(child);
    auto* peer = showWindow();
    ASSERT_NE(peer, nullptr);
    child.grabKeyboardFocus();

    const auto ctrlS = juce::KeyPress('s', juce::ModifierKeys::commandModifier, 0);
    peer->handleKeyPress(ctrlS);
    corvel::test::drainMessages();
    EXPECT_EQ(content.calls.joinIntoString(","), "save");

    // The menu takes its key listener with it, so a later key reaches nothing that is gone.
    menu.reset();
    content.calls.clear();
    peer->handleKeyPress(ctrlS);
    corvel::test::drainMessages();
    EXPECT_TRUE(content.calls.isEmpty());
    window.removeFromDesktop();
}

// With nothing focused (as at start) the window itself gets the keys; in a text field a Ctrl chord
// the field has no use for goes on to the menu instead of being typed.
TEST_F(AppMenuTest, ShortcutsWorkWithNothingFocusedAndAreNeverTypedIntoAField)
{
    if (! corvel::test::displayIsAvailable())
        GTEST_SKIP() << "needs a display (tools/test.sh runs the tests under xvfb-run)";
    corvel::ui::ShortcutSafeEditor field;
    field.setBounds(10, 10, 200, 24);
    inside.addAndMakeVisible(field);
    auto* peer = showWindow();
    ASSERT_NE(peer, nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(200); // the new window's focus events
    bool inField = false;
    const auto press = [&](const juce::KeyPress& key) {
        content.calls.clear();
        if (inField && ! field.hasKeyboardFocus(false))
            field.grabKeyboardFocus(); // without a window manager the server may take it away
        peer->handleKeyPress(key);
        corvel::test::drainMessages();
        return content.calls.joinIntoString(",");
    };
    const auto ctrl = juce::ModifierKeys::commandModifier;

    juce::Component::unfocusAllComponents();
    EXPECT_EQ(press(juce::KeyPress(',', ctrl, ',')), "ensureSettings");
    EXPECT_EQ(press(juce::KeyPress('o', ctrl, 0)), "load");

    inField = true;
    field.grabKeyboardFocus();
    ASSERT_TRUE(field.hasKeyboardFocus(false));
    field.setText("dark", juce::dontSendNotification);
    field.moveCaretToEnd();
    struct Case
    {
        juce::KeyPress key;
        const char* call;
        const char* text;
    };
    // clang-format off
    const Case cases[] = {
        { juce::KeyPress(',', ctrl, ','), "ensureSettings", "dark" },
        { juce::KeyPress('s', ctrl, 0x13), "save", "dark" },
        { juce::KeyPress('1', ctrl, '1'), "", "dark" }, // the window's own (banks), never typed
        { juce::KeyPress(',', 0, ','), "", "dark," },    // without Ctrl it is text
        { juce::KeyPress('a', ctrl, 'a'), "", "dark," }, // the field's own: select all
        { juce::KeyPress('x', 0, 'x'), "", "x" },        // typed over the selection
    };
    // clang-format on
    for (const auto& c : cases)
    {
        EXPECT_EQ(press(c.key), c.call) << c.key.getTextDescription();
        EXPECT_EQ(field.getText(), c.text) << c.key.getTextDescription();
    }
    window.removeFromDesktop();
}
} // namespace
