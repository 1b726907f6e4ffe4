#include "corvel/ui/settings/ProjectsPage.h"

#include "corvel/project/RecentProjects.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui
{
ProjectsPage::ProjectsPage()
    : newButton("NEW PROJECT", 11.0f, theme::colours().blue), saveButton("SAVE PROJECT", 11.0f, theme::colours().blue),
      openButton("OPEN PROJECT", 11.0f, theme::colours().blue)
{
    newButton.setTooltip(juce::String::fromUTF8("Clear every strip and start again — Ctrl+N"));
    saveButton.setTooltip("Ctrl+S");
    newButton.onClick = [this] {
        if (onNewProject)
            onNewProject();
    };
    saveButton.onClick = [this] {
        if (onSaveProject)
            onSaveProject();
    };
    openButton.onClick = [this] {
        if (onOpenProject)
            onOpenProject();
    };
    for (auto* b : { &newButton, &saveButton, &openButton })
        addAndMakeVisible(*b);
    refresh();
}

void ProjectsPage::refresh()
{
    for (auto& button : recent)
        removeChildComponent(button.get());
    recent.clear();
    lines = project::readRecentProjects(); // blank lines dropped
    for (const auto& line : lines)
    {
        // The caption splits at either separator: a list written on another system still reads as names.
        const bool exists = project::isOpenable(line);
        const juce::File file = exists ? juce::File(line) : juce::File();
        auto button = std::make_unique<IconButton>(project::recentLabel(line), 10.0f,
                                                   exists ? theme::colours().green : theme::colours().textDim);
        button->setTooltip(line);
        if (exists)
            button->onClick = [this, file] {
                if (onOpenRecent)
                    onOpenRecent(file);
            };
        addAndMakeVisible(*button);
        recent.push_back(std::move(button));
    }
    resized();
    repaint();
}

void ProjectsPage::resized()
{
    auto area = getLocalBounds().reduced(16, 12);
    const int w = area.getWidth();
    projectHeading = area.removeFromTop(10);
    area.removeFromTop(6);
    auto row = area.removeFromTop(26);
    for (auto* b : { &newButton, &saveButton, &openButton })
    {
        b->setBounds(row.removeFromLeft(juce::jmin(130, row.getWidth())));
        row.removeFromLeft(8);
    }
    area.removeFromTop(18);
    recentHeadingBox = area.removeFromTop(10);
    area.removeFromTop(6);
    for (auto& button : recent)
    {
        button->setBounds(area.removeFromTop(22).withWidth(juce::jmin(w, 420)));
        area.removeFromTop(4);
    }
}

void ProjectsPage::paint(juce::Graphics& g)
{
    theme::drawLabel(g, "PROJECT", projectHeading, theme::colours().textFaint, juce::Justification::centredLeft);
    theme::drawLabel(g, recentHeading(), recentHeadingBox, theme::colours().textFaint,
                     juce::Justification::centredLeft);
}
} // namespace corvel::ui
