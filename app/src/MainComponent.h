#pragma once

#include "MasterTakeFlow.h"
#include "RigLink.h"

#include "corvel/ui/AppMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvel
{
class Rig;
}
namespace corvel::ui
{
class SettingsWindow;
}

/** The content of the main window, built on the rig. It carries out the menu's commands. */
class MainComponent : public juce::Component, public corvel::ui::AppMenu::Content, private juce::Timer
{
public:
    static constexpr int kRecentProjectsKept = corvel::ui::AppMenu::kRecentProjectsKept;

    explicit MainComponent(corvel::Rig& rig);
    ~MainComponent() override;

    void newProject() override;
    void loadProject() override;
    void saveProjectThen(std::function<void()> continuation) override;
    void saveProjectAs(std::function<void()> continuation) override;
    void openProject(const juce::File& path, bool remember) override;

    /** Creates the settings window on first use and shows it on `page` (negative: page 0). */
    void openSettings(int page) override;
    void ensureSettings() override;
    corvel::ui::SettingsWindow* settingsWindow() override { return settings.get(); }

    /** Puts a project path first in "recent-projects.txt", one path a line, without repeats. */
    static void addRecentProject(const juce::String& path);

    void paint(juce::Graphics& g) override;

    /** Master recording and saving takes; the record button calls its startMasterRecording. */
    MasterTakeFlow& masterTakes() { return takes; }

private:
    corvel::Rig& rig;
    RigLink rigLink{ rig }; // first: the routing tables load before anything reads them
    std::unique_ptr<corvel::ui::SettingsWindow> settings;
    juce::String shownStatus;
    MasterTakeFlow takes{ rig };
    juce::String takeStatus;
    MasterTakeFlow::Tone takeTone = MasterTakeFlow::Tone::ok;

    void timerCallback() override;
    static void showNotYetAvailable(const juce::String& title);
};
