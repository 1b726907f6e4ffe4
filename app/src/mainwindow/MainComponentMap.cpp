// MIDI learn in the main window: the window's map targets, the learn overlay over everything,
// the map file read before the router listens through it, and channel selection.

#include "MainComponent.h"

#include "corvel/rig/Rig.h"
#include "corvel/ui/mapping/MapOverlay.h"

void MainComponent::buildMapTargets()
{
    auto& w = mapTargets.window;
    w.showSelected = [this](int index) { showSelectedStrip(index); };
    w.selectedChannel = [this] { return selected; };
    w.stripShowsSelected = [this](int index) { return strip(index).selected; };
    w.editWindowOpen = [this] { return editWindow->isVisible(); };
    w.editWindowStrip = [this] { return editWindow->isVisible() ? editStrip : -1; };
    w.toggleEditWindow = [this] {
        if (editWindow->isVisible())
            closeEditWindow();
        else
            openEditWindow(selected, editWindow->getView());
    };
    // A controller moving the open edit window to another channel: what opening it there does,
    // without closing it (as opening the same strip again would).
    w.bindEditWindow = [this](int index) {
        bindEditWindow(index);
        strip(editStrip).refresh();
        resized();
        if (! isShowing())
            return;
        if (editWindow->getView() == corvel::ui::EditWindow::rollView)
            editWindow->grabKeyboardFocus();
        else
            grabKeyboardFocus();
    };
    w.storeCell = [this](int row, int col) { storeCell(row, col); };
    w.playCell = [this](int row, int col, int scope, int step) { playCell(row, col, scope, step); };
    w.grid = [this]() -> const corvel::SceneGrid* { return &sceneOps.grid(); };
    w.currentCell = [this] { return std::make_pair(sceneOps.currentRow(), sceneOps.currentColumn()); };
    w.scenesPanel = [this] { return scenesView.get(); };
    w.takeFocus = [this] {
        if (isShowing())
            grabKeyboardFocus();
    };

    mapTargets.build([this](corvel::ui::MapRegistry& r) { bar->registerMapTargets(r); },
                     [this](corvel::ui::MapRegistry& r, int i, const std::string& prefix, const std::string& group) {
                         strips[(size_t) i]->registerMapTargets(r, prefix, group);
                     },
                     [this](corvel::ui::MapRegistry& r) { fxBar->registerMapTargets(r); },
                     [this](corvel::ui::MapRegistry& r) {
                         if (scenesView != nullptr)
                             scenesView->registerMapTargets(r);
                     });

    overlay = std::make_unique<corvel::ui::MapOverlay>(registry, rig.midiMap);
    addAndMakeVisible(*overlay);
    // In front of every panel, those shown later too (the edit window, CREATE, the scenes): a
    // panel opened in map mode must not cover the controls being learnt, nor take their clicks.
    overlay->setAlwaysOnTop(true);
    mapTargets.setOverlay(overlay.get());
    mapTargets.wireOverlay();

    rig.midiMap.load();
    rigLink.attachMap();
    rigLink.onMapEvent = [this](const corvel::ui::MidiMap::Event& ev) { applyMapEvent(ev); };
    mapTargets.setSelectedChannel(selected);
    updatePadWindow();
}

void MainComponent::selectStrip(int index) { mapTargets.setSelectedChannel(index); }
