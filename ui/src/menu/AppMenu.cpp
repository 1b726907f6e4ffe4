#include "corvel/ui/menu/AppMenu.h"

#include "corvel/project/RecentProjects.h"
#include "corvel/rig/Rig.h"
#include "corvel/ui/settings/SettingsWindow.h"

namespace corvel::ui
{
namespace
{
struct CommandRow
{
    juce::CommandID id;
    const char* name;
    const char* description;
    const char* category;
    int key; // 0 for none
    int modifiers;
};

constexpr int kCtrl = juce::ModifierKeys::commandModifier;
constexpr int kCtrlShift = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;

const CommandRow kCommands[] = {
    { AppMenu::kNewProject, "New Project", "Clear every strip and start again", "File", 'n', kCtrl },
    { AppMenu::kOpen, "Open...", "Open a .corvel project", "File", 'o', kCtrl },
    { AppMenu::kSave, "Save", "Save this project", "File", 's', kCtrl },
    { AppMenu::kSaveAs, "Save As...", "Save this project under a new name", "File", 's', kCtrlShift },
    { AppMenu::kExport, "Export...", "Get the track out — a mix, the samples, or MIDI", "File", 'e', kCtrlShift },
    { AppMenu::kExit, "Exit", "Close Corvel", "File", 0, 0 },
    { AppMenu::kSettings, "Settings...", "Open the settings window", "Settings", ',', kCtrl },
};

struct TabRow
{
    juce::CommandID id;
    const char* name;
    int page;
};

// In menu order.
const TabRow kTabs[] = {
    { AppMenu::kTabGeneral, "General", SettingsWindow::kGeneral },
    { AppMenu::kTabAi, "AI", SettingsWindow::kAi },
    { AppMenu::kTabSamples, "Samples", SettingsWindow::kSamples },
    { AppMenu::kTabIo, "I/O", SettingsWindow::kIo },
    { AppMenu::kTabAudio, "Audio", SettingsWindow::kAudio },
    { AppMenu::kTabMidi, "MIDI", SettingsWindow::kMidi },
    { AppMenu::kTabMapping, "Mapping", SettingsWindow::kMapping },
    { AppMenu::kTabTimeStretch, "Time-Stretch", SettingsWindow::kTimeStretch },
    { AppMenu::kTabProjects, "Projects", SettingsWindow::kProjects },
    { AppMenu::kTabRender, "Render", SettingsWindow::kRender },
    { AppMenu::kTabAbout, "About", SettingsWindow::kAbout },
};

const TabRow* tabFor(juce::CommandID id)
{
    for (const auto& tab : kTabs)
        if (tab.id == id)
            return &tab;
    return nullptr;
}
} // namespace

AppMenu::AppMenu(Content& c, corvel::Rig& r, juce::DocumentWindow& w) : content(&c), rig(&r), window(&w)
{
    commands.registerAllCommandsForTarget(this);
    commands.setFirstCommandTarget(this);
    setApplicationCommandManagerToWatch(&commands);
    // On the window itself, not its content: with nothing focused (as at start) the window gets
    // the keys, and every focused part of the content hands the keys it leaves up to it.
    window->addKeyListener(commands.getKeyMappings());
    window->setMenuBar(this);
}

AppMenu::~AppMenu()
{
    window->removeKeyListener(commands.getKeyMappings());
    window->setMenuBar(nullptr);
    setApplicationCommandManagerToWatch(nullptr);
}

void AppMenu::readRecent() { recent = corvel::project::readRecentProjects(); }

juce::StringArray AppMenu::getMenuBarNames() { return { "File", "Settings" }; }

juce::PopupMenu AppMenu::getMenuForIndex(int index, const juce::String&)
{
    juce::PopupMenu menu;
    if (index == 0)
    {
        menu.addCommandItem(&commands, kNewProject);
        menu.addCommandItem(&commands, kOpen);
        readRecent();
        juce::PopupMenu recentMenu;
        for (int i = 0; i < recent.size(); ++i)
            recentMenu.addItem(kFirstRecent + i, corvel::project::recentLabel(recent[i]),
                               corvel::project::isOpenable(recent[i]), false);
        menu.addSubMenu("Open Recent", recentMenu, ! recent.isEmpty());
        menu.addSeparator();
        menu.addCommandItem(&commands, kSave);
        menu.addCommandItem(&commands, kSaveAs);
        menu.addSeparator();
        menu.addCommandItem(&commands, kExport);
        menu.addSeparator();
        menu.addCommandItem(&commands, kExit);
    }
    else if (index == 1)
    {
        menu.addCommandItem(&commands, kSettings);
        menu.addSeparator();
        for (const auto& tab : kTabs)
            menu.addCommandItem(&commands, tab.id);
        menu.addSeparator();
        menu.addSectionHeader(rig->statusText());
    }
    return menu;
}

void AppMenu::menuItemSelected(int itemId, int)
{
    const int index = itemId - kFirstRecent;
    if (juce::isPositiveAndBelow(index, recent.size()) && corvel::project::isOpenable(recent[index]))
        content->openRecentProject(juce::File(recent[index]));
}

void AppMenu::getAllCommands(juce::Array<juce::CommandID>& ids)
{
    for (const auto& command : kCommands)
        ids.add(command.id);
    for (const auto& tab : kTabs)
        ids.add(tab.id);
}

void AppMenu::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    for (const auto& command : kCommands)
        if (command.id == id)
        {
            info.setInfo(command.name, juce::String::fromUTF8(command.description), command.category, 0);
            if (command.key != 0)
                info.addDefaultKeypress(command.key, juce::ModifierKeys(command.modifiers));
            return;
        }
    if (const auto* tab = tabFor(id))
        info.setInfo(tab->name, "Open the settings window on this tab", "Settings", 0);
}

bool AppMenu::perform(const InvocationInfo& info)
{
    if (const auto* tab = tabFor(info.commandID))
    {
        content->openSettings(tab->page);
        return true;
    }
    switch (info.commandID)
    {
    case kNewProject:
        content->newProject();
        return true;
    case kOpen:
        content->loadProject();
        return true;
    case kSave:
        content->saveProjectThen({});
        return true;
    case kSaveAs:
        content->saveProjectAs({});
        return true;
    case kExport:
        content->openSettings(SettingsWindow::kRender);
        return true;
    case kExit:
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
        return true;
    case kSettings:
        content->ensureSettings();
        if (auto* settings = content->settingsWindow())
            settings->showAndRefresh();
        return true;
    default:
        return false;
    }
}
} // namespace corvel::ui
