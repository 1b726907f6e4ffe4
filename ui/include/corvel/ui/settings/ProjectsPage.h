#pragma once
// The PROJECTS settings page: NEW, SAVE and OPEN, and one button per recent project as the main
// window recorded them in "recent-projects.txt". It carries out nothing itself: each button calls
// a callback the main window fills with its project commands.

#include "corvel/ui/widgets/IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace corvel::ui
{
class ProjectsPage : public juce::Component
{
public:
    ProjectsPage();

    std::function<void()> onNewProject, onSaveProject, onOpenProject;
    std::function<void(const juce::File&)> onOpenRecent;

    /** Reads the recent list again. */
    void refresh();

    IconButton newButton, saveButton, openButton;
    const std::vector<std::unique_ptr<IconButton>>& recentButtons() const { return recent; }
    const juce::StringArray& recentLines() const { return lines; }
    juce::String recentHeading() const { return lines.isEmpty() ? "NO RECENT PROJECTS" : "RECENT"; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    std::vector<std::unique_ptr<IconButton>> recent;
    juce::StringArray lines;
    juce::Rectangle<int> projectHeading, recentHeadingBox;
};
} // namespace corvel::ui
