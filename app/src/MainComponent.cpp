#include "MainComponent.h"

#include "corvel/app/Diagnostics.h"
#include "corvel/rig/Rig.h"
#include "corvel/io/TextFiles.h"
#include "corvel/ui/SettingsWindow.h"
#include "corvel/ui/Theme.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdlib>

MainComponent::MainComponent(corvel::Rig& r) : rig(r)
{
    corvel::diagnostics::logStartupHeader(rig.isPlugin() ? "plugin" : "app");
    buildMasterBar();
    showDeviceLine();

    takes.showStatus = [this](const juce::String& text, MasterTakeFlow::Tone tone) {
        bar->setStatus(text, toneColour(tone));
    };
    rig.onMasterTake = [this](corvel::Rig::MasterTake take) { takes.takeFinished(std::move(take)); };
    if (const char* bounce = std::getenv("CORVEL_BOUNCE"))
        takes.readBounceHook(juce::String::fromUTF8(bounce));

    setWantsKeyboardFocus(true);
    setSize(1420, 900);
    startTimer(8);
}

void MainComponent::buildMasterBar()
{
    bar = std::make_unique<corvel::ui::MasterBar>(rig.transport);
    bar->setClick(rig.click.enabled.load());
    bar->clickLevelKnob().setValue(rig.click.level.target(), false);
    bar->onClick = [this](bool on) { rig.click.enabled.store(on); };
    bar->onClickLevel = [this](float level) { rig.click.level.set(level); };
    bar->onSettings = [this] {
        ensureSettings();
        settings->showAndRefresh();
    };
    bar->setSync(rig.hostDrivesTransport());
    bar->setSettingsVisible(rig.isPlugin());
    bar->registerMapTargets(registry);
    addAndMakeVisible(*bar);
}

void MainComponent::showDeviceLine()
{
    // The device line is news while a device plays and a warning while none does.
    shownStatus = rig.statusText();
    auto* devices = rig.deviceManager();
    const bool running = devices != nullptr && devices->getCurrentAudioDevice() != nullptr;
    bar->setStatus(shownStatus, running ? theme::colours().green : theme::colours().amber);
}

juce::Colour MainComponent::toneColour(MasterTakeFlow::Tone tone)
{
    const auto& colours = theme::colours();
    switch (tone)
    {
    case MasterTakeFlow::Tone::recording:
        return colours.red;
    case MasterTakeFlow::Tone::ok:
        return colours.green;
    case MasterTakeFlow::Tone::warning:
        break;
    }
    return colours.amber;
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
    tick();
}

void MainComponent::tick()
{
    rigLink.tick(juce::Process::isForegroundProcess());
    if (rig.statusText() != shownStatus)
        showDeviceLine();
    if (++ticks % kBarTicks != 0)
        return;
    bar->refresh();
    bar->setDropped(static_cast<std::uint64_t>(juce::jmax<std::int64_t>(0, rig.engine.stallCount())));
}

void MainComponent::resized()
{
    auto area = getLocalBounds();
    bar->setBounds(area.removeFromTop(juce::jmin(area.getHeight(), corvel::ui::MasterBar::kHeight)));
}

bool MainComponent::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (mods.isCtrlDown() && ! mods.isAltDown())
    {
        const int code = key.getKeyCode();
        if (code >= '1' && code <= '3')
        {
            bar->setScreen(code - '1');
            return true;
        }
    }
    return false;
}

void MainComponent::paint(juce::Graphics& g)
{
    g.fillAll(theme::colours().window);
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
