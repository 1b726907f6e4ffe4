// The main window's strips: building and binding them to the shown bank, loading samples,
// publishing parts and slices, record arm, and the computer keyboard.

#include "MainComponent.h"

#include "corvel/app/GeneralSettings.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/io/Paths.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/platform/Platform.h"
#include "corvel/ui/ai/AiPanel.h"
#include "corvel/ui/settings/SettingsWindow.h"
#include "corvel/ui/strip/InstrumentMenu.h"
#include "corvel/ui/strip/StripHelpers.h"
#include "corvel/ui/widgets/FileDialogs.h"
#include "corvel/ui/widgets/Theme.h"

namespace
{
// One row of the computer keyboard plays a piano octave and a half from the low C.
constexpr const char* kKeyboardRow = "awsedftgyhujkolp;";
} // namespace

void MainComponent::buildStrips()
{
    for (int i = 0; i < kStrips; ++i)
    {
        auto strip = std::make_unique<corvel::ui::StripComponent>(i, theme::colours().players[i]);
        strip->onFileDropped = [this](int index, const juce::File& file) { loadSample(index, file); };
        strip->onSelect = [this](int index) { selectStrip(index); };
        strip->onRecord = [this](int index) { recordArm(index); };
        strip->onLaunch = [this](int index) { launchOrStop(index); };
        strip->onPickSample = [this](int index) { pickSample(index); };
        strip->onCrateStep = [this](int index, int step) { stepCrate(index, step); };
        strip->onInstrumentMenu = [this](int index, juce::Rectangle<int> area) { openInstrumentMenu(index, area); };
        strip->onSlicesChanged = [this](int index) { stripPlayers.rebuildSlices(playerOfStrip(index)); };
        strip->onSliceMove = [this](int index, int slice, float position) { moveSlice(index, slice, position); };
        strip->onSliceDoubleClick
            = [this](int index, float position, int slice) { toggleSlice(index, position, slice); };
        strip->hasLibraryRow = [this](int index) { return libraryRowOf(index) != nullptr; };
        strip->onTempoSaved = [this](int index, int bpm) { return saveSampleBpm(index, bpm); };
        strip->onEditSampleMeta = [this](int index) { editSampleMeta(index, {}); };
        // A new strip starts with the grid and the edit row the GENERAL page chose.
        strip->setSnap(true, corvel::GeneralSettings::get().gridIndex);
        strip->setEditRowOpen(corvel::GeneralSettings::get().editRowOpen);
        addAndMakeVisible(*strip);
        strips[(size_t) i] = std::move(strip);
    }
    stripPlayers.onSlices = [this](int player, const std::vector<float>& points, bool sliced) {
        showSlicesInEditWindow(player, points, sliced);
        for (int i = 0; i < kStrips; ++i)
            if (playerOfStrip(i) == player)
                strips[(size_t) i]->setSlices(points, sliced);
    };
    switchBank(0);
    selectStrip(0);
}

void MainComponent::showPlayerOnStrip(int index)
{
    auto& view = strip(index);
    const int player = playerOfStrip(index);
    auto& state = rig.engine.player(player);
    const auto& slot = stripPlayers[player];
    view.bind(player, &state);
    view.setMasterBpm(rig.transport.tempo());
    // A sample on its way from the loader is named already: the strip is not empty, only loading.
    if (slot.sample != nullptr)
        view.setSampleName(corvel::io::decodeUtf8(slot.sample->name));
    else
        view.setSampleName(slot.sampleAwaited ? juce::File(slot.samplePath).getFileNameWithoutExtension()
                                              : juce::String());
    view.setSample(slot.sample);
    view.setNotes(slot.notes, state.seqLengthBeats(nullptr) > 0.0 && state.seqLengthBarsX100.load() > 0
                                  ? state.seqLengthBarsX100.load() / 100.0 * 4.0
                                  : 0.0);
    view.setSlices(slot.slicePoints,
                   state.mode.load() == corvel::kSlice && slot.sample != nullptr && slot.sample->numFrames > 0);
    view.setInstrument(slot.family, slot.instrument, slot.userInstrument);
    showRouting(index);
    view.selected = index == selected;
    view.refresh();
}

void MainComponent::showRouting(int index)
{
    const int player = playerOfStrip(index);
    const auto input = rig.inputMatrix.route(player);
    juce::String inputText;
    if (input.first >= 0)
        inputText = "IN " + juce::String(input.first + 1) + (input.stereo ? "-" + juce::String(input.first + 2) : "");
    juce::String midiText;
    if (rig.midiMatrix.isOn(player))
    {
        const int channel = rig.midiMatrix.channel(player);
        midiText = "MIDI " + (channel == corvel::ui::MidiMatrix::kOmni ? juce::String("ALL") : juce::String(channel));
    }
    strip(index).setRouting(inputText, rig.inputMatrix.isHeard(player), midiText, rig.midiMatrix.notConnected(player));
}

juce::File MainComponent::samplePickerStart() const
{
    // Where the musician was picking in this run, else where the library grew last: both are
    // where the samples are, the music folder only a guess. Nothing of it is kept.
    if (lastSampleFolder.isDirectory())
        return lastSampleFolder;
    for (auto folder = library.folders.rbegin(); folder != library.folders.rend(); ++folder)
        if (folder->isDirectory())
            return *folder;
    return corvel::platform::musicFolder();
}

void MainComponent::pickSample(int index)
{
    const int player = playerOfStrip(index);
    juce::Component::SafePointer<MainComponent> self(this);
    corvel::ui::dialogs::chooseFileToOpen("Load a sample into strip " + juce::String(player + 1), samplePickerStart(),
                                          corvel::ui::audioFileWildcard(),
                                          [self, index, player](const juce::File& file) {
                                              // The bank may have changed while the chooser was open: the file goes to the player asked for.
                                              if (self == nullptr || file == juce::File())
                                                  return;
                                              self->lastSampleFolder = file.getParentDirectory();
                                              self->switchBank(player / kStrips);
                                              self->loadSample(index, file);
                                          });
}

void MainComponent::openInstrumentMenu(int index, juce::Rectangle<int> area)
{
    const int player = playerOfStrip(index);
    const auto& slot = stripPlayers[player];
    juce::Component::SafePointer<MainComponent> self(this);
    corvel::ui::showInstrumentMenu(
        *this, area, slot.family, slot.instrument, slot.userInstrument, corvel::ui::MenuTop::none, &library.vocab,
        [self, player](int family, int instrument, const std::string& name) {
            if (self == nullptr)
                return;
            auto& chosen = self->stripPlayers[player];
            chosen.family = juce::jlimit(0, 7, family);
            chosen.instrument = instrument;
            chosen.userInstrument = name;
            if (player / kStrips == self->bank)
            {
                self->showPlayerOnStrip(player % kStrips);
                self->create->refresh();
            }
        },
        index);
}

void MainComponent::switchBank(int newBank)
{
    newBank = juce::jlimit(0, kBanks - 1, newBank);
    if (bar->screen() != newBank)
    {
        bar->setScreen(newBank); // lights the screen's pill and comes back here through onScreen
        return;
    }
    releaseHeldKeys();
    bank = newBank;
    if (scenesView != nullptr)
        scenesView->setBank(bank);
    for (int i = 0; i < kStrips; ++i)
        showPlayerOnStrip(i);
    if (editWindow != nullptr && editWindow->isVisible())
        bindEditWindow(editStrip);
    if (create != nullptr)
        create->refresh();
    rig.midiRouter.setKeyboardTarget(playerOfStrip(selected));
}

void MainComponent::showSelectedStrip(int index)
{
    index = juce::jlimit(0, kStrips - 1, index);
    if (index != selected)
        releaseHeldKeys();
    selected = index;
    for (int i = 0; i < kStrips; ++i)
        if (strips[(size_t) i]->selected != (i == selected))
        {
            strips[(size_t) i]->selected = i == selected;
            strips[(size_t) i]->repaint();
        }
    rig.midiRouter.setKeyboardTarget(playerOfStrip(selected));
}

void MainComponent::tickStrips(bool refresh)
{
    for (int i = 0; i < kStrips; ++i)
    {
        auto& view = *strips[(size_t) i];
        const int player = playerOfStrip(i);
        const auto& state = rig.engine.player(player);
        const auto record = stripPlayers.recordView(player);
        view.tick(state.rollPosition.load(std::memory_order_relaxed), record.armed, record.recording, record.countIn);
        if (refresh)
        {
            view.setMasterBpm(rig.transport.tempo());
            view.controls.refresh();
            showRouting(i);
        }
    }
}

void MainComponent::loadSample(int stripIndex, const juce::File& file, const corvel::SampleLoader::Result* decoded)
{
    const int player = playerOfStrip(stripIndex);
    const auto report = stripPlayers.loadSample(player, file, keyRoot, decoded);
    setStatus(report.text, report.ok ? theme::colours().green : theme::colours().amber);
    corvel::diagnostics::log(report.ok ? report.text : "load: " + report.text);
    if (report.ok)
        showPlayerOnStrip(juce::jlimit(0, kStrips - 1, stripIndex));
}

void MainComponent::showArrivals(const StripPlayers::Arrivals& arrived)
{
    for (const int player : arrived.samples)
    {
        if (player / kStrips == bank)
            showPlayerOnStrip(player % kStrips);
        if (editWindowShows(player))
            bindEditWindow(editStrip);
    }
    if (arrived.failed.empty())
        return;
    // Left empty, as a sample that is gone is when the project opens: a project the musician has
    // not changed since still counts as the one saved.
    projectFlow.keepSavedAcross([this, &arrived] {
        for (const int player : arrived.failed)
        {
            stripPlayers.clearSample(player);
            stripPlayers.rebuildSlices(player);
            if (player / kStrips == bank)
                showPlayerOnStrip(player % kStrips);
        }
    });
    for (const auto& failure : arrived.failures)
        corvel::diagnostics::log("project: " + failure);
    // The samples found missing at the open stay in the line beside those that fail now.
    const auto failures = arrived.failures.joinIntoString("; ");
    const bool ours = loadStatus.isNotEmpty() && statusText() == loadStatus;
    loadStatus = ours ? loadStatus + "; " + failures : failures;
    setStatus(loadStatus, theme::colours().amber);
}

const corvel::library::SampleTags* MainComponent::libraryRowOf(int stripIndex) const
{
    if (stripIndex < 0 || stripIndex >= kStrips)
        return nullptr;
    const auto& path = stripPlayers[playerOfStrip(stripIndex)].samplePath;
    return path.isEmpty() ? nullptr : library.find(corvel::library::pathKey(path));
}

bool MainComponent::storeSampleTags(const corvel::library::SampleTags& row, const juce::String& okText)
{
    library.upsert({ row });
    const bool ok = library.saveTags();
    if (settings != nullptr && settings->aiPanel() != nullptr)
        settings->aiPanel()->refreshRows(); // the sample table shows its own copy of the rows
    setStatus(ok ? okText : juce::String("could not write tags.csv"),
              ok ? theme::colours().green : theme::colours().red);
    return ok;
}

bool MainComponent::saveSampleBpm(int stripIndex, int bpm)
{
    const auto* row = libraryRowOf(stripIndex);
    if (row == nullptr || bpm < 40 || bpm > 300)
        return false;
    auto copy = *row;
    // Stored as the musician's even when the value is the same, so no analysis overwrites it.
    copy.bpm.value = bpm;
    copy.bpm.confidence = 1.0f;
    copy.bpm.source = corvel::library::TagSource::user;
    return storeSampleTags(copy, "saved " + juce::String(bpm) + " BPM for " + corvel::io::decodeUtf8(copy.fileName()));
}

void MainComponent::setPlayerNotes(int player, std::vector<corvel::Note> notes, int oneShot)
{
    if (editWindowShows(player))
    {
        // The edit window publishes the part itself and stores it through onPartChanged.
        if (oneShot != 0)
            rig.engine.player(player).mode.store(corvel::kOneShot);
        editWindow->setNotes(std::move(notes));
    }
    else
    {
        stripPlayers.setPlayerNotes(player, std::move(notes), oneShot != 0);
        partReplaced(player, true, false);
    }
    if (player / kStrips == bank)
        showPlayerOnStrip(player % kStrips);
}

void MainComponent::setPlayerFill(int player, std::vector<corvel::Note> notes)
{
    if (editWindowShows(player))
        editWindow->setFill(std::move(notes)); // published and stored through onFillChanged
    else
    {
        stripPlayers.setPlayerFill(player, std::move(notes));
        partReplaced(player, false, true);
    }
}

void MainComponent::moveSlice(int stripIndex, int slice, float position)
{
    stripPlayers.moveSlice(playerOfStrip(stripIndex), slice, position);
}

void MainComponent::toggleSlice(int stripIndex, float position, int slice)
{
    stripPlayers.toggleSlice(playerOfStrip(stripIndex), position, slice);
}

void MainComponent::recordArm(int stripIndex) { stripPlayers.recordArm(playerOfStrip(stripIndex)); }

void MainComponent::launchOrStop(int stripIndex)
{
    auto& state = rig.engine.player(playerOfStrip(stripIndex));
    const bool idle = state.runState.load() == corvel::PlayerState::kStopped;
    state.command.store(idle ? corvel::PlayerState::kCommandLaunch : corvel::PlayerState::kCommandStop);
}

void MainComponent::playAtStart()
{
    int launched = 0;
    for (int player = 0; player < corvel::kPlayerCount; ++player)
        if (stripPlayers[player].sample != nullptr || stripPlayers[player].sampleAwaited)
        {
            // As its number badge would, before the transport runs: it starts on the first bar.
            rig.engine.player(player).command.store(corvel::PlayerState::kCommandLaunch);
            ++launched;
        }
    rig.transport.setPlaying(true);
    corvel::diagnostics::log("play hook: " + juce::String(launched) + " players launched, transport started");
}

void MainComponent::transposeStrips(int oldRoot, int newRoot) { stripPlayers.transposeStrips(oldRoot, newRoot); }

corvel::SessionData MainComponent::snapshotSession()
{
    return stripPlayers.snapshotSession(keyRoot, keyScale, currentRoot);
}

int MainComponent::keySemitone(int keyCode)
{
    const juce::String row(kKeyboardRow);
    const int at
        = row.indexOfChar((juce::juce_wchar) juce::CharacterFunctions::toLowerCase((juce::juce_wchar) keyCode));
    return keyCode > 0 && at >= 0 ? at : -1;
}

bool MainComponent::keyPressed(const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    // A pop-up dismissed over the CREATE panel leaves the focus nowhere; Esc still closes it.
    if (code == juce::KeyPress::escapeKey && create != nullptr && create->isVisible())
        return create->keyPressed(key);
    if (key.getModifiers().isCommandDown())
    {
        if (code >= '1' && code <= '3')
        {
            switchBank(code - '1');
            return true;
        }
        return false;
    }
    if (code == juce::KeyPress::spaceKey)
    {
        rig.transport.setPlaying(! rig.transport.isPlaying());
        return true;
    }
    if (code == juce::KeyPress::returnKey)
    {
        launchOrStop(selected); // the selected strip's player, on the next bar while playing
        return true;
    }
    const auto lower = juce::CharacterFunctions::toLowerCase((juce::juce_wchar) code);
    if (lower == 'z' || lower == 'x')
    {
        releaseHeldKeys(); // a held note would otherwise never find its key-up
        octave = juce::jlimit(kLowestOctave, kHighestOctave, octave + (lower == 'x' ? 1 : -1));
        bar->setOctave(octave);
        return true;
    }
    const int semitone = keySemitone(code);
    if (semitone < 0)
        return false;
    if (heldKeys.count(code) == 0)
    {
        const int played = semitone + 12 * octave;
        heldKeys[code] = played;
        rig.midiRouter.keyboardNoteOn(played, 0.8f);
    }
    return true;
}

bool MainComponent::keyStateChanged(bool)
{
    bool released = false;
    for (auto it = heldKeys.begin(); it != heldKeys.end();)
    {
        if (juce::KeyPress::isKeyCurrentlyDown(it->first))
        {
            ++it;
            continue;
        }
        rig.midiRouter.keyboardNoteOff(it->second);
        it = heldKeys.erase(it);
        released = true;
    }
    return released;
}

bool MainComponent::keyPressed(const juce::KeyPress& key, juce::Component*) { return keyPressed(key); }

bool MainComponent::keyStateChanged(bool isKeyDown, juce::Component*) { return keyStateChanged(isKeyDown); }

void MainComponent::parentHierarchyChanged()
{
    auto* top = getTopLevelComponent();
    if (top == keyWindow.getComponent())
        return;
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener(this);
    keyWindow = top != this ? top : nullptr;
    if (keyWindow != nullptr)
        keyWindow->addKeyListener(this);
}

void MainComponent::focusLost(FocusChangeType) { releaseHeldKeys(); }

void MainComponent::releaseHeldKeys()
{
    for (const auto& [code, semitone] : heldKeys)
        rig.midiRouter.keyboardNoteOff(semitone);
    heldKeys.clear();
}
