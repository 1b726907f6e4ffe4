#pragma once
// The main window's menu bar (File and Settings) and the owner of its keyboard shortcuts.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel
{
class Rig;
}

namespace corvel::ui
{
class SettingsWindow;

class AppMenu : public juce::MenuBarModel, public juce::ApplicationCommandTarget
{
public:
    /** What the menu asks of the window's content; the main window's content carries it out. */
    class Content
    {
    public:
        virtual ~Content() = default;
        virtual void newProject() = 0;
        virtual void loadProject() = 0;
        virtual void saveProjectThen(std::function<void()> continuation) = 0;
        virtual void saveProjectAs(std::function<void()> continuation) = 0;
        virtual void openProject(const juce::File& path, bool remember) = 0;
        /** Open Recent: asks about unsaved work first, then opens the project. */
        virtual void openRecentProject(const juce::File& path) = 0;
        virtual void openSettings(int page) = 0;
        virtual void ensureSettings() = 0;
        /** The settings window once ensureSettings has made it, else null. */
        virtual SettingsWindow* settingsWindow() = 0;
    };

    enum CommandIds
    {
        kNewProject = 0x2000,
        kOpen = 0x2001,
        kSave = 0x2002,
        kSaveAs = 0x2003,
        kExport = 0x2004,
        kExit = 0x2005,
        kSettings = 0x2006,
        kTabIo = 0x2007,
        kTabAudio = 0x2008,
        kTabMidi = 0x2009,
        kTabMapping = 0x200A,
        kTabAi = 0x200B,
        kTabTimeStretch = 0x200C,
        kTabGeneral = 0x200D,
        kTabProjects = 0x200E,
        kTabRender = 0x200F,
        kTabAbout = 0x2010,
        kTabSamples = 0x2011,
        kFirstRecent = 0x3000
    };

    /** Registers the commands and their keys, listens for the keys anywhere inside the window
        (focused or not) and installs itself as the window's menu bar. */
    AppMenu(Content& content, corvel::Rig& rig, juce::DocumentWindow& window);
    ~AppMenu() override;

    juce::ApplicationCommandManager& commandManager() { return commands; }

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int index, const juce::String& name) override;
    void menuItemSelected(int itemId, int menuIndex) override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override;
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& info) override;

private:
    Content* content;
    corvel::Rig* rig;
    juce::DocumentWindow* window;
    juce::ApplicationCommandManager commands;
    juce::StringArray recent;

    void readRecent();
};
} // namespace corvel::ui
