// The scenes panel in the main window: built once over the window's grid, shown below the
// master bar at the right, and wired to the scene operations.

#include "MainComponent.h"

#include "corvel/project/PlayerDrag.h"
#include "corvel/ui/widgets/Theme.h"

namespace
{
constexpr int kScenesTop = MainComponent::kCreatePanelTop; // the same line under the master bar as the CREATE panel
}

void MainComponent::buildScenesPanel()
{
    sceneOps.snapshot = [this] { return snapshotSession(); };
    sceneOps.showStatus = [this](const juce::String& text, juce::Colour colour) { setStatus(text, colour); };
    sceneOps.onStripsChanged = [this] {
        partsChangedByScene();
        for (int i = 0; i < kStrips; ++i)
            showPlayerOnStrip(i);
        fxBar->refresh();
    };
    sceneOps.onKeyApplied = [this](const corvel::SessionData& moment) { showSessionKey(moment); };
    sceneOps.armFillCell = [this](int row, int col, int mode) { armFill(row, col, mode); };
    sceneOps.onSongColumn = [this](int column) { selectCell(column); };

    scenesView = std::make_unique<corvel::ui::ScenesPanel>();
    auto& panel = *scenesView;
    using Panel = corvel::ui::ScenesPanel;
    panel.onCapture = [this](int row, int col) { storeCell(row, col); };
    panel.onLaunch = [this](int row, int col, int scope) { playCell(row, col, scope, -1); };
    panel.onEscape = [this] { toggleScenesPanel(); };
    panel.onRowMoved = [this](int from, int to) { followGridEdit(true, from, to); };
    panel.onColumnMoved = [this](int from, int to) { followGridEdit(false, from, to); };
    panel.onGridChanged = [this] {
        sceneOps.gridChanged();
        resized();
    };
    panel.isCellReady = [this](const corvel::SceneCell& cell) { return sceneOps.isCellReady(cell); };
    panel.onPlaySong = [this](int row) { sceneOps.playSong(row); };
    panel.onHoldChanged = [this](bool on) { sceneOps.setHold(on); };
    panel.onFillPressed = [this](bool pressed) { sceneOps.fillPressed(pressed); };
    panel.onDropOnCell = [this](int player, int row, int col, corvel::SceneScope scope) {
        const auto word = sceneOps.dropOnCell(player, row, col, scope);
        if (word.isNotEmpty())
            claimSongCell(row, col);
        dragLanded = dragLanded || word.isNotEmpty();
        return word;
    };
    panel.onDropOnHeader = [this](int player, Panel::DropOn, int, const Panel::Cells& cells) {
        const auto summary = sceneOps.dropOnHeader(player, cells);
        if (summary.isNotEmpty())
            for (const auto& [row, col] : cells)
                claimSongCell(row, col);
        dragLanded = dragLanded || summary.isNotEmpty();
        return summary;
    };
    sceneOps.attach(&panel);
    panel.setBank(bank);
    addChildComponent(panel);
    bar->onScreenshots = [this] { toggleScenesPanel(); };
}

void MainComponent::layOutScenesPanel()
{
    if (scenesView == nullptr || ! scenesView->isVisible())
        return;
    const int width = juce::jmin(getWidth(), scenesView->preferredWidth());
    const int height = juce::jmax(0, juce::jmin(getHeight() - kScenesTop, scenesView->preferredHeight()));
    scenesView->setBounds(getWidth() - width, kScenesTop, width, height);
}

void MainComponent::toggleScenesPanel()
{
    if (scenesView == nullptr)
        return;
    const bool show = ! scenesView->isVisible();
    if (show && create != nullptr && create->isVisible())
        toggleCreatePanel(); // both hang at the top right
    scenesView->setVisible(show);
    bar->setScenesOpen(show);
    if (show)
    {
        updatePadWindow();
        layOutScenesPanel();
        scenesView->toFront(false);
        if (scenesView->isShowing())
            scenesView->grabKeyboardFocus();
    }
    else if (isShowing())
        grabKeyboardFocus();
}

void MainComponent::storeCell(int row, int col)
{
    claimSongCell(row, col);
    sceneOps.storeCell(row, col);
}

void MainComponent::playCell(int row, int col, int scope, int songStep)
{
    sceneOps.playCell(row, col, scope, songStep);
}

void MainComponent::dragOperationStarted(const juce::DragAndDropTarget::SourceDetails& details)
{
    if (scenesView == nullptr || corvel::project::draggedPlayer(details.description) < 0)
        return;
    dragLanded = false;
    scenesView->setDragActive(true);
    dragOpenedScenes = ! scenesView->isVisible();
    if (dragOpenedScenes)
        toggleScenesPanel();
}

void MainComponent::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails& details)
{
    if (scenesView == nullptr || corvel::project::draggedPlayer(details.description) < 0)
        return;
    scenesView->setDragActive(false);
    if (dragOpenedScenes && ! dragLanded && scenesView->isVisible())
        toggleScenesPanel();
    dragOpenedScenes = false;
}
