#include "MainComponent.h"

#include "MasterFxWiring.h"

#include "corvel/ai/TaggerBench.h"
#include "corvel/app/GeneralSettings.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/rig/Rig.h"
#include "corvel/ui/ai/AiPanel.h"
#include "corvel/ui/mapping/MappingPage.h"
#include "corvel/ui/settings/GeneralPage.h"
#include "corvel/ui/settings/ProjectsPage.h"
#include "corvel/ui/settings/SettingsWindow.h"
#include "corvel/ui/settings/UpdateCheck.h"
#include "corvel/ui/widgets/Theme.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <cstdlib>
#include <iostream>
#include <utility>

MainComponent::MainComponent(corvel::Rig& r) : rig(r)
{
    // The routing tables loaded and the MIDI inputs opened with rigLink, the first member; the
    // API keys were read with aiSettings; then the start-up header and the master bar, which
    // every later panel may write its status to. The create and scenes panels follow it.
    corvel::diagnostics::logStartupHeader(rig.isPlugin() ? "plugin" : "app");
    // An older version kept keys in ai.json in the clear: they go into the sealed store now.
    corvel::ui::migrateLegacyKeys();
    buildMasterBar();
    showDeviceLine();

    // A large library's table is read beside the window's start, so the window need not wait
    // for it; anything that needs the rows before they are in waits for them.
    library.startLoad([this] { libraryArrived(); });
    startTagBench();

    fxBar = std::make_unique<corvel::ui::MasterFxBar>(rig.engine.master);
    addAndMakeVisible(*fxBar);
    buildStrips();
    buildEditWindow();
    rig.inputMatrix.onChange = [this] {
        for (int i = 0; i < kStrips; ++i)
            showRouting(i);
    };
    rig.midiMatrix.onChange = rig.inputMatrix.onChange;

    takes.showStatus
        = [this](const juce::String& text, MasterTakeFlow::Tone tone) { bar->setStatus(text, toneColour(tone)); };
    takes.projectFile = [this] { return projectFlow.currentFile(); };
    wireRecordControls(*fxBar, takes, rig,
                       [this](const juce::String& text, juce::Colour colour) { bar->setStatus(text, colour); });
    buildCreatePanel();
    buildScenesPanel();
    buildMapTargets();
    rig.onMasterTake = [this](corvel::Rig::MasterTake take) { takes.takeFinished(std::move(take)); };
    // Takes an earlier run left unsaved come back once the window is up (after a recovery offer).
    juce::Timer::callAfterDelay(1500, [self = juce::Component::SafePointer<MainComponent>(this)] {
        if (self != nullptr)
            self->takes.offerLeftTakes();
    });
    if (const char* bounce = std::getenv("CORVEL_BOUNCE"))
        takes.readBounceHook(corvel::io::decodeUtf8(bounce));

    projectFlow.snapshot = [this] { return snapshotSession(); };
    projectFlow.apply = [this](const corvel::SessionData& session) { return applySession(session); };
    projectFlow.onNewProject = [this] {
        cancelBuild();
        // Starting again means a stopped transport at bar 1, not the old song's bar counter going
        // on, and nothing armed: a stopped transport leaves its running players waiting for it.
        rig.transport.setPlaying(false);
        rig.transport.setPosition(0);
        stripPlayers.stopAndDisarmAll();
    };
    projectFlow.showStatus = [this](const juce::String& text, bool ok) {
        bar->setStatus(text, ok ? theme::colours().green : theme::colours().amber);
    };
    projectFlow.markClean();
    if (const char* open = std::getenv("CORVEL_OPEN"))
    {
        const auto path = corvel::io::decodeUtf8(open);
        projectFlow.openAtStart(juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File());
    }
    projectFlow.offerRecoveryAndStart();
    if (const char* page = std::getenv("CORVEL_SETTINGS"))
        settingsAtStart = juce::jlimit(0, corvel::ui::SettingsWindow::kPageCount - 1, juce::String(page).getIntValue());
    if (const char* meta = std::getenv("CORVEL_SAMPLE_META"))
        sampleMetaAtStart(corvel::io::decodeUtf8(meta));

    setWantsKeyboardFocus(true);
    setSize(kWidth, kHeight);
    applyCreateHooks();
    applyRenderHook();
    if (std::getenv("CORVEL_PLAY") != nullptr)
        playAtStart();
    startTimer(8);
    // Late and in the background, so a slow network never holds up the first screen.
    corvel::ui::UpdateCheck::checkSoon(rig.isPlugin() ? corvel::ui::UpdateCheck::Purpose::plugin
                                                      : corvel::ui::UpdateCheck::Purpose::app);
}

MainComponent::~MainComponent()
{
    producer.shutDown();
    corvel::ui::UpdateCheck::finishChecks(); // no check's thread outlives the program
    stopTimer();
    releaseEditWindow();
    rigLink.onMapEvent = nullptr;
    rig.midiMap.setDiscreteTest(nullptr); // the map outlives the window's registry
    if (tagBench.joinable())
        tagBench.join(); // one call, bounded by the model call's time-out
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener(this);
    rig.inputMatrix.onChange = nullptr;
    rig.midiMatrix.onChange = nullptr;
    rig.onMasterTake = nullptr;
    if (rig.isRecording())
    {
        rig.stopMasterTake();
        corvel::diagnostics::log("quit: master recording stopped, the take stays in the temp folder");
    }
}

void MainComponent::libraryArrived()
{
    // Said once, at start: a library file that could not be read is kept as it is, and the
    // musician learns why the library looks smaller than it is (the log has the line too).
    if (const auto refused = library.refusalNote(); refused.isNotEmpty())
        bar->setStatus(refused, theme::colours().amber);
    kindPass.start(library, [](int, int) {});
    if (settings != nullptr && settings->aiPanel() != nullptr)
        settings->aiPanel()->libraryArrived();
}

void MainComponent::startTagBench()
{
    const char* model = std::getenv("CORVEL_TAG_BENCH");
    if (model == nullptr || *model == 0)
        return;
    const char* folder = std::getenv("CORVEL_BENCH_FOLDER");
    // Its own freshly loaded settings and a copy of the vocabulary: it shares nothing with the window.
    tagBench = std::thread([model = corvel::io::decodeUtf8(model),
                            folder = folder == nullptr ? juce::String() : corvel::io::decodeUtf8(folder),
                            vocab = library.vocab] {
        corvel::ui::AiSettings fresh;
        std::cout << corvel::ui::benchTagger(folder, fresh, model, vocab) << "\n" << std::flush;
    });
}

void MainComponent::timerCallback() { timerTick(); }

void MainComponent::timerTick()
{
    const bool inFront = juce::Process::isForegroundProcess();
    if (! inFront)
        releaseHeldKeys();
    rigLink.tick(inFront);
    // A pattern a full ring refused goes again now; then what the loader decoded, and whatever
    // the recorders finished.
    stripPlayers.retryPending();
    showArrivals(stripPlayers.collectArrivals());
    landBuildByName();
    tickRenderHook();
    for (const int player : stripPlayers.collectTakes())
    {
        for (int i = 0; i < kStrips; ++i)
            if (playerOfStrip(i) == player)
                showPlayerOnStrip(i);
        partReplaced(player, true, false);
    }

    const bool refresh = ++refreshTicks >= kRefreshTicks;
    if (refresh)
        refreshTicks = 0;
    tickStrips(refresh);
    tickEditWindow(refresh);
    sceneOps.tick();
    if (rig.statusText() != shownStatus)
        showDeviceLine();
    projectFlow.tick(juce::Time::currentTimeMillis());
    if (settingsAtStart >= 0) // on the first tick, so the window is not opened behind the main one
    {
        openSettings(std::exchange(settingsAtStart, -1));
        corvel::diagnostics::log("settings: opened on " + settings->tabbed().getCurrentTabName());
    }
    tickSampleMetaHook();
    if (refresh)
    {
        checkBuildSummary();
        bar->refresh();
        bar->setDropped(static_cast<std::uint64_t>(juce::jmax<std::int64_t>(0, rig.engine.stallCount())));
        fxBar->tick();
        mapTargets.sendPadLights();
    }
}

void MainComponent::buildMasterBar()
{
    bar = std::make_unique<corvel::ui::MasterBar>(rig.transport);
    bar->setClick(rig.click.enabled.load());
    bar->clickLevelKnob().setValue(rig.click.level.target(), false);
    bar->onScreen = [this](int screen) { switchBank(screen); };
    bar->onClick = [this](bool on) { rig.click.enabled.store(on); };
    bar->onClickLevel = [this](float level) { rig.click.level.set(level); };
    bar->onSettings = [this] {
        ensureSettings();
        settings->showAndRefresh();
    };
    bar->onKeyChange = [this](int from, int to) {
        keyRoot = to;
        transposeStrips(from, to);
    };
    bar->setSync(rig.hostDrivesTransport());
    bar->setSettingsVisible(rig.isPlugin());
    bar->setKey(keyRoot, bar->scaleName());
    bar->setOctave(octave);
    addAndMakeVisible(*bar);
}

void MainComponent::showDeviceLine()
{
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

void MainComponent::paint(juce::Graphics& g) { g.fillAll(theme::colours().window); }

void MainComponent::resized()
{
    auto area = getLocalBounds();
    bar->setBounds(area.removeFromTop(juce::jmin(area.getHeight(), kMasterBarHeight)));
    auto bottom = area.removeFromBottom(juce::jmin(kMasterFxBarHeight, area.getHeight()));
    if (drawerTab != nullptr)
        drawerTab->setBounds(bottom.removeFromLeft(juce::jmin(kDrawerTabWidth, bottom.getWidth())));
    fxBar->setBounds(bottom);
    if (editWindow != nullptr)
        editWindow->setBounds(area.withTop(area.getBottom() - juce::jmin(kEditWindowHeight, area.getHeight())));
    const int width = area.getWidth();
    for (int i = 0; i < kStrips; ++i)
    {
        const int left = area.getX() + width * i / kStrips, right = area.getX() + width * (i + 1) / kStrips;
        if (strips[(size_t) i] != nullptr)
            strips[(size_t) i]->setBounds(left, area.getY(), right - left, area.getHeight());
    }
    if (create != nullptr && create->isVisible())
    {
        // At the top right under the bar, at most its natural size.
        const int w = juce::jmin(getWidth(), corvel::ui::CreatePanel::kWidth);
        const int h = juce::jmin(getHeight() - kCreatePanelTop, corvel::ui::CreatePanel::kHeight);
        create->setBounds(getWidth() - w, kCreatePanelTop, w, juce::jmax(0, h));
    }
    layOutScenesPanel();
    if (overlay != nullptr)
        overlay->setBounds(getLocalBounds());
}

void MainComponent::setStatus(const juce::String& text, juce::Colour colour) { bar->setStatus(text, colour); }

void MainComponent::newProject() { projectFlow.newProject(); }

void MainComponent::loadProject() { projectFlow.loadProject(); }

void MainComponent::saveProjectThen(std::function<void()> continuation)
{
    projectFlow.saveProjectThen(std::move(continuation));
}

void MainComponent::saveProjectAs(std::function<void()> continuation)
{
    projectFlow.saveProjectAs(std::move(continuation));
}

void MainComponent::saveProject(const juce::File& path, std::function<void(bool)> completion)
{
    projectFlow.saveProject(path, std::move(completion));
}

void MainComponent::openProject(const juce::File& path, bool remember) { projectFlow.openProject(path, remember); }

juce::String MainComponent::applySession(const corvel::SessionData& session)
{
    // Another project on the strips: the build meant for the old one must not land on it.
    cancelBuild();
    const auto gone = stripPlayers.applySession(session);
    sceneOps.gridReplaced();
    forgetBuildRows();
    showSessionKey(session);
    fxBar->refresh();
    for (int i = 0; i < kStrips; ++i)
        showPlayerOnStrip(i);
    for (int player = 0; player < corvel::kPlayerCount; ++player)
        partReplaced(player, true, true);
    if (editWindow->isVisible())
        bindEditWindow(editStrip);
    loadStatus.clear();
    if (gone.isEmpty())
        return {};
    juce::StringArray names;
    for (const auto& path : gone)
        names.add(juce::File::isAbsolutePath(path) ? juce::File(path).getFileName() : path);
    loadStatus = juce::String::fromUTF8("sample gone — left empty: ") + names.joinIntoString(", ");
    return loadStatus;
}

void MainComponent::showSessionKey(const corvel::SessionData& session)
{
    static const juce::StringArray scales{ "minor", "major", "dorian", "phrygian", "mixolydian" };
    keyRoot = ((session.root % 12) + 12) % 12;
    keyScale = juce::jlimit(0, scales.size() - 1, session.mode);
    currentRoot = session.writtenRoot >= 0 ? session.writtenRoot : keyRoot;
    bar->setKey(keyRoot, scales[keyScale]);
}

void MainComponent::ensureSettings()
{
    if (settings == nullptr)
        buildSettings();
    // Every road to the window passes here: the recent list is read before it shows.
    settings->projectsPage().refresh();
}

void MainComponent::buildSettings()
{
    settings
        = std::make_unique<corvel::ui::SettingsWindow>(rig.deviceManager(), rig.midiRouter, rig.engine, rig.transport,
                                                       library, rig.inputMatrix, rig.midiMatrix, registry, rig.midiMap);
    settings->generalPage().onApply = [this] { applyGeneralSettings(); };
    if (rig.isPlugin())
        settings->setUpdateLauncher({}); // the host updates a plug-in
    if (auto* mapping = settings->mappingPage())
    {
        mapping->onMapMode = [this] {
            settings->setVisible(false);
            setMapMode(true);
        };
        mapping->onPadsChanged = [this] { updatePadWindow(); };
    }
    auto& projects = settings->projectsPage();
    projects.onNewProject = [this] { newProject(); };
    projects.onSaveProject = [this] { saveProjectThen({}); };
    projects.onOpenProject = [this] { loadProject(); };
    projects.onOpenRecent = [this](const juce::File& file) { openRecentProject(file); };
    attachRenderPage();
}

void MainComponent::applyGeneralSettings()
{
    const auto& general = corvel::GeneralSettings::get();
    for (auto& shown : strips)
    {
        shown->setEditRowOpen(general.editRowOpen);
        shown->setSnap(true, general.gridIndex);
    }
}

void MainComponent::openSettings(int page)
{
    ensureSettings();
    settings->showPage(page);
}
