#include "MainComponent.h"

#include "corvel/app/Diagnostics.h"
#include "corvel/rig/Rig.h"
#include "corvel/io/TextFiles.h"
#include "corvel/ui/SettingsWindow.h"
#include "corvel/ui/Theme.h"

#include <cstdlib>

MainComponent::MainComponent(corvel::Rig& r) : rig(r), statusColour(theme::colours().textDim)
{
    // The routing tables loaded and the MIDI inputs opened with rigLink, the first member. The
    // master bar, the create panel and the scenes panel go into their slots here.
    addAndMakeVisible(masterBarSlot);

    // The API keys were read with aiSettings; then the start-up header.
    corvel::diagnostics::logStartupHeader(rig.isPlugin() ? "plugin" : "app");
    shownStatus = rig.statusText();

    library.load();
    kindPass.start(library, [](int, int) {});

    addAndMakeVisible(masterFxBarSlot);
    buildStrips();

    takes.showStatus = [this](const juce::String& text, MasterTakeFlow::Tone tone) {
        takeStatus = text;
        takeTone = tone;
        repaint();
    };
    rig.onMasterTake = [this](corvel::Rig::MasterTake take) { takes.takeFinished(std::move(take)); };
    if (const char* bounce = std::getenv("CORVEL_BOUNCE"))
        takes.readBounceHook(juce::String::fromUTF8(bounce));

    setWantsKeyboardFocus(true);
    setSize(kWidth, kHeight);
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
    timerTick();
}

void MainComponent::timerTick()
{
    const bool inFront = juce::Process::isForegroundProcess();
    if (! inFront)
        releaseHeldKeys();
    rigLink.tick(inFront);
    // A pattern a full ring refused goes again now; then whatever the recorders finished.
    stripPlayers.retryPending();
    for (const int player : stripPlayers.collectTakes())
        for (int i = 0; i < kStrips; ++i)
            if (playerOfStrip(i) == player)
                showPlayerOnStrip(i);

    const bool refresh = ++refreshTicks >= kRefreshTicks;
    if (refresh)
        refreshTicks = 0;
    tickStrips(refresh);
    const auto deviceStatus = rig.statusText();
    if (deviceStatus != shownStatus)
    {
        shownStatus = deviceStatus;
        repaint(masterBarSlot.getBounds());
    }
}

void MainComponent::paint(juce::Graphics& g)
{
    const auto& colours = theme::colours();
    g.fillAll(colours.window);
    // The master bar's place: the device on the left, the latest status after it.
    auto bar = masterBarSlot.getBounds().reduced(16, 6);
    g.setFont(theme::monoFont(12.0f, 0));
    g.setColour(colours.textDim);
    g.drawText(shownStatus, bar.removeFromTop(bar.getHeight() / 2), juce::Justification::centredLeft);
    if (takeStatus.isNotEmpty())
    {
        g.setColour(takeTone == MasterTakeFlow::Tone::recording ? colours.red
                    : takeTone == MasterTakeFlow::Tone::ok      ? colours.green
                                                                : colours.amber);
        g.drawText(takeStatus, bar, juce::Justification::centredLeft);
    }
    else if (status.isNotEmpty())
    {
        g.setColour(statusColour);
        g.drawText(status, bar, juce::Justification::centredLeft);
    }
    g.setColour(colours.textFaint);
    g.drawText("BANK " + juce::String(bank + 1) + "   OCT " + juce::String(octave >= 0 ? "+" : "") + juce::String(octave),
               masterBarSlot.getBounds().reduced(16, 6), juce::Justification::centredRight);
}

void MainComponent::resized()
{
    auto area = getLocalBounds();
    masterBarSlot.setBounds(area.removeFromTop(juce::jmin(area.getHeight(), kMasterBarHeight)));
    masterFxBarSlot.setBounds(area.removeFromBottom(juce::jmin(kMasterFxBarHeight, area.getHeight())));
    const int width = area.getWidth();
    for (int i = 0; i < kStrips; ++i)
    {
        const int left = area.getX() + width * i / kStrips, right = area.getX() + width * (i + 1) / kStrips;
        if (strips[(size_t) i] != nullptr)
            strips[(size_t) i]->setBounds(left, area.getY(), right - left, area.getHeight());
    }
}

void MainComponent::setStatus(const juce::String& text, juce::Colour colour)
{
    if (text == status && colour == statusColour)
        return;
    status = text;
    statusColour = colour;
    takeStatus.clear(); // the newest message is the one shown
    repaint(masterBarSlot.getBounds());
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
