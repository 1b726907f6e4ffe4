#include "MainComponent.h"

#include "corvel/app/Diagnostics.h"
#include "corvel/rig/Rig.h"
#include "corvel/io/TextFiles.h"
#include "corvel/ui/SettingsWindow.h"
#include "corvel/ui/Theme.h"

#include <cstdlib>

MainComponent::MainComponent(corvel::Rig& r) : rig(r)
{
    corvel::diagnostics::logStartupHeader(rig.isPlugin() ? "plugin" : "app");
    shownStatus = rig.statusText();

    takes.showStatus = [this](const juce::String& text, MasterTakeFlow::Tone tone) {
        takeStatus = text;
        takeTone = tone;
        repaint();
    };
    rig.onMasterTake = [this](corvel::Rig::MasterTake take) { takes.takeFinished(std::move(take)); };
    if (const char* bounce = std::getenv("CORVEL_BOUNCE"))
        takes.readBounceHook(juce::String::fromUTF8(bounce));

    setSize(1420, 900);
    startTimer(8);
}

MainComponent::~MainComponent()
{
    stopTimer();
    rig.onMasterTake = nullptr;
    if (rig.isRecording())
    {
        rig.stopMasterTake();
        corvel::diagnostics::log("quit: master recording stopped, the take stays in the temp folder");
    }
}

void MainComponent::timerCallback()
{
    rigLink.tick(juce::Process::isForegroundProcess());
    const auto status = rig.statusText();
    if (status != shownStatus)
    {
        shownStatus = status;
        repaint();
    }
}

void MainComponent::paint(juce::Graphics& g)
{
    const auto& colours = theme::colours();
    g.fillAll(colours.window);
    g.setColour(colours.textDim);
    g.setFont(14.0f);
    auto lines = getLocalBounds().reduced(16, 12);
    g.drawText(shownStatus, lines.removeFromTop(20), juce::Justification::centredLeft);
    if (takeStatus.isNotEmpty())
    {
        g.setColour(takeTone == MasterTakeFlow::Tone::recording ? colours.red
                    : takeTone == MasterTakeFlow::Tone::ok      ? colours.green
                                                                : colours.amber);
        g.drawText(takeStatus, lines.removeFromTop(20), juce::Justification::centredLeft);
    }
}

void MainComponent::showNotYetAvailable(const juce::String& title)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, title,
                                           "projects cannot be opened or saved in this build yet");
}

void MainComponent::newProject()
{
    showNotYetAvailable("New Project");
}

void MainComponent::loadProject()
{
    showNotYetAvailable("Open");
}

void MainComponent::saveProjectThen(std::function<void()> continuation)
{
    showNotYetAvailable("Could not save");
    juce::ignoreUnused(continuation);
}

void MainComponent::saveProjectAs(std::function<void()> continuation)
{
    showNotYetAvailable("Could not save");
    juce::ignoreUnused(continuation);
}

void MainComponent::openProject(const juce::File& path, bool remember)
{
    juce::ignoreUnused(remember);
    if (path.getFullPathName().isEmpty() || ! path.existsAsFile())
    {
        juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, "Could not open",
                                               "no such project: " + path.getFullPathName());
        return;
    }
    showNotYetAvailable("Could not open");
}

void MainComponent::ensureSettings()
{
    if (settings == nullptr)
        settings = std::make_unique<corvel::ui::SettingsWindow>();
}

void MainComponent::openSettings(int page)
{
    ensureSettings();
    settings->showPage(page);
}

void MainComponent::addRecentProject(const juce::String& path)
{
    const auto file = corvel::ui::AppMenu::recentProjectsFile();
    if (path.isEmpty() || file.getFullPathName().isEmpty())
        return;
    juce::StringArray paths;
    if (file.existsAsFile())
        paths.addLines(file.loadFileAsString());
    paths.removeEmptyStrings(true);
    paths.removeString(path);
    paths.insert(0, path);
    paths.removeRange(kRecentProjectsKept, paths.size());
    corvel::io::writeTextReplacing(file, corvel::io::toCrlf(paths.joinIntoString("\n") + "\n"));
}
