// The main window's edit window: binding it to a strip of the shown bank, opening and closing it,
// storing what it publishes, and what the timer hands it.

#include "MainComponent.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/rig/Rig.h"
#include "corvel/ui/widgets/Theme.h"

namespace
{
/** The strip roll's loop: the player's set length, else 0 (the notes' own). */
double rollLoopBeats(const corvel::PlayerState& state)
{
    const int bars = state.seqLengthBarsX100.load();
    return bars > 0 ? bars / 100.0 * 4.0 : 0.0;
}

/** A double-click on a strip's note roll opens the edit window's roll on that strip. */
struct RollOpener : public juce::MouseListener
{
    RollOpener(MainComponent& w, int s) : window(w), strip(s) {}
    void mouseDoubleClick(const juce::MouseEvent&) override
    {
        window.openEditWindow(strip, corvel::ui::EditWindow::rollView);
    }
    MainComponent& window;
    int strip;
};
} // namespace

void MainComponent::buildEditWindow()
{
    editWindow = std::make_unique<corvel::ui::EditWindow>();
    addChildComponent(*editWindow);
    editWindow->onClose = [this] { closeEditWindow(); };
    editWindow->onSliceMove = [this](int index, int slice, float position) { moveSlice(index, slice, position); };
    editWindow->onSliceDoubleClick
        = [this](int index, float position, int slice) { toggleSlice(index, position, slice); };
    editWindow->onSlicesChanged = [this](int index) { stripPlayers.rebuildSlices(playerOfStrip(index)); };
    editWindow->onPlayerChanged = [this](int index) {
        strip(index).refresh();
        if (auto* wave = strip(index).waveformView())
            wave->repaint();
    };
    // The window's player controls step the bound strip's crate, as the strip's own do.
    editWindow->playerControls().onCrateStep = [this](int step) { stepCrate(editWindow->boundStrip(), step); };
    editWindow->onLoopChanged = [this] {
        const int index = editWindow->boundStrip();
        const auto& state = rig.engine.player(playerOfStrip(index));
        strip(index).setNotes(stripPlayers[playerOfStrip(index)].notes, rollLoopBeats(state));
    };

    drawerTab = std::make_unique<corvel::ui::DrawerTab>();
    drawerTab->downward = false; // the editor rises from the bottom
    drawerTab->onClick = [this] {
        if (editWindow->isVisible())
            closeEditWindow();
        else
            openEditWindow(selected, editWindow->getView());
    };
    addAndMakeVisible(*drawerTab);

    for (int i = 0; i < kStrips; ++i)
    {
        rollOpeners[(size_t) i] = std::make_unique<RollOpener>(*this, i);
        strips[(size_t) i]->roll.addMouseListener(rollOpeners[(size_t) i].get(), false);
    }
}

void MainComponent::releaseEditWindow()
{
    for (int i = 0; i < kStrips; ++i)
        if (strips[(size_t) i] != nullptr && rollOpeners[(size_t) i] != nullptr)
            strips[(size_t) i]->roll.removeMouseListener(rollOpeners[(size_t) i].get());
}

bool MainComponent::editWindowShows(int player) const
{
    return editWindow != nullptr && editWindow->isVisible() && editStrip >= 0 && playerOfStrip(editStrip) == player;
}

void MainComponent::bindEditWindow(int index)
{
    index = juce::jlimit(0, kStrips - 1, index);
    editStrip = index;
    const int player = playerOfStrip(index);
    auto& state = rig.engine.player(player);
    const auto& slot = stripPlayers[player];
    const auto sampleName = slot.sample != nullptr ? corvel::io::decodeUtf8(slot.sample->name) : juce::String();
    const auto label = juce::String(player + 1) + (sampleName.isEmpty() ? juce::String() : "  " + sampleName);
    // The tempo first: binding shows the player's tempo, which may follow the master's.
    editWindow->setMasterBpm(rig.transport.tempo());
    editWindow->bind(&state, index, theme::colours().players[index % 8], label, slot.notes, slot.fill);
    editWindow->playerControls().setInstrument(slot.family, slot.instrument, slot.userInstrument);
    editWindow->onPartChanged = [this, player](const std::vector<corvel::Note>& notes) {
        auto& kept = stripPlayers[player];
        // A build's part passes through here too; it marks itself afterwards. A commit that
        // changes nothing leaves the part whose it was.
        if (! corvel::notes::sameNotes(kept.notes, notes))
            kept.partByBuild = false;
        kept.notes = notes;
        kept.pendingPattern = nullptr; // the window's pattern is newer than anything still waiting here
        if (player / kStrips == bank)
            strip(player % kStrips).setNotes(notes, rollLoopBeats(rig.engine.player(player)));
    };
    editWindow->onFillChanged = [this, player](const std::vector<corvel::Note>& notes) {
        auto& kept = stripPlayers[player];
        kept.fill = notes;
        kept.pendingFill = nullptr;
    };
    editWindow->setSample(slot.sample, sampleName);
    editWindow->playerControls().setVisible(true);
    editWindow->resized();
    // The points the player has now, in case the rebuild finds its ring full and keeps them.
    const bool sliced = state.mode.load() == corvel::kSlice && slot.sample != nullptr && slot.sample->numFrames > 0;
    editWindow->setSliceRows(sliced, (int) slot.slicePoints.size());
    editWindow->setSlices(slot.slicePoints, sliced);
    stripPlayers.rebuildSlices(player);
}

void MainComponent::openEditWindow(int index, corvel::ui::EditWindow::Mode view)
{
    index = juce::jlimit(0, kStrips - 1, index);
    if (editWindow->isVisible() && editStrip == index && editWindow->getView() == view)
    {
        closeEditWindow();
        return;
    }
    selectStrip(index);
    editWindow->setView(view);
    editWindow->setVisible(true); // first, so the slice rebuild of the binding reaches it
    bindEditWindow(index);
    editWindow->toFront(false);
    drawerTab->open = true;
    drawerTab->repaint();
    resized();
    if (view == corvel::ui::EditWindow::rollView)
        editWindow->grabKeyboardFocus();
    else if (isShowing())
        grabKeyboardFocus();
}

void MainComponent::closeEditWindow()
{
    editWindow->setVisible(false);
    editWindow->playerControls().setVisible(false);
    drawerTab->open = false;
    drawerTab->repaint();
    if (isShowing())
        grabKeyboardFocus();
}

void MainComponent::tickEditWindow(bool refresh)
{
    if (! refresh)
        return;
    if (! editWindow->isVisible())
    {
        editWindow->settlePatterns();
        return;
    }
    const int player = playerOfStrip(editStrip);
    editWindow->setMasterBpm(rig.transport.tempo());
    auto& recorder = rig.inputRecorder;
    if (recorder.state() == corvel::InputRecorder::kRecording && recorder.armedPlayer() == player)
    {
        recorder.peek(rig.transport, recordingPeek);
        editWindow->setRecordingNotes(recordingPeek);
    }
    else
        editWindow->setRecordingNotes({});
    editWindow->refresh();
}

void MainComponent::showSlicesInEditWindow(int player, const std::vector<float>& points, bool sliced)
{
    if (! editWindowShows(player))
        return;
    editWindow->setSliceRows(sliced, (int) points.size());
    editWindow->setSlices(points, sliced);
}

void MainComponent::partReplaced(int player, bool part, bool fill)
{
    if (editWindow == nullptr)
        return;
    // A pattern the window still holds for this player is older than the one just published.
    editWindow->dropPending(&rig.engine.player(player), part, fill);
    if (part && editWindowShows(player))
        editWindow->setPart(stripPlayers[player].notes);
}

void MainComponent::partsChangedByScene()
{
    if (editWindow == nullptr)
        return;
    for (int player = 0; player < corvel::kPlayerCount; ++player)
    {
        auto& state = rig.engine.player(player);
        const auto& kept = stripPlayers[player];
        // A waiting edit is what the window stored; once a cell put other notes there, it is stale.
        const auto part = editWindow->pendingPattern(&state, false);
        const auto fill = editWindow->pendingPattern(&state, true);
        editWindow->dropPending(&state, part != nullptr && ! corvel::notes::sameNotes(part->notes, kept.notes),
                                fill != nullptr && ! corvel::notes::sameNotes(fill->notes, kept.fill));
        if (editWindowShows(player) && ! editWindow->isEditingFill()
            && ! corvel::notes::sameNotes(editWindow->editedNotes(), kept.notes))
            editWindow->setPart(kept.notes);
    }
}
