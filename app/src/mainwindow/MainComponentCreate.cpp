// The main window's side of the CREATE panel: its wiring to the strips and the top bar, its place
// under the bar, showing and hiding it, and its start-up hooks.

#include "MainComponent.h"

#include "corvel/ai/CreateHooks.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/ui/settings/RenderPage.h"
#include "corvel/ui/settings/SettingsWindow.h"

#include <cstdlib>

namespace
{
juce::String environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? corvel::io::decodeUtf8(value) : juce::String();
}
} // namespace

void MainComponent::buildCreatePanel()
{
    create = std::make_unique<corvel::ui::CreatePanel>();
    create->setSettings(&createSet);
    create->setVocabulary(&library.vocab);
    create->instrumentOf = [this](int slot) { return stripPlayers[playerOfStrip(slot)].instrument; };
    create->familyOf = [this](int slot) { return stripPlayers[playerOfStrip(slot)].family; };
    create->userInstrumentOf = [this](int slot) { return stripPlayers[playerOfStrip(slot)].userInstrument; };
    create->onChange = [this] { showCreateSettingsChanged(); };
    create->onClose = [this] { toggleCreatePanel(); };
    create->onRender = [this](std::vector<int> slots, int kind, corvel::ui::CreatePanel::RenderDone done) {
        std::vector<int> players;
        for (const int slot : slots)
            players.push_back(playerOfStrip(slot));
        const char* what = kind == corvel::ui::RenderKind::Copies ? "copy"
                           : kind == corvel::ui::RenderKind::Midi ? "midi"
                                                                  : "bounce";
        corvel::diagnostics::log("create panel: render " + std::to_string(players.size()) + " players (" + what + ")");
        renderPlayers(std::move(players), kind, std::move(done));
    };
    renderPlayers = [this](std::vector<int> players, int kind, corvel::ui::CreatePanel::RenderDone done) {
        ensureSettings(); // the RENDER page carries out the request, shown or not
        settings->renderPage()->startRender(std::move(players), kind, std::move(done));
    };
    addChildComponent(*create);
    bar->onCreateSettings = [this] { toggleCreatePanel(); };
    bar->onCreate = [this](const juce::String& brief) { buildTrack(brief); };
    showCreateSettingsChanged();
}

void MainComponent::showCreateSettingsChanged() { bar->setCreateSettingsChanged(! createSet.isDefault()); }

void MainComponent::toggleCreatePanel()
{
    const bool show = ! create->isVisible();
    if (show && scenesView != nullptr && scenesView->isVisible())
        toggleScenesPanel(); // both hang at the top right
    create->setVisible(show);
    bar->setCreateSettingsOpen(show);
    if (show)
    {
        create->refresh();
        resized();
        create->toFront(false);
        create->grabKeyboardFocus();
    }
    else if (isShowing())
        grabKeyboardFocus();
}

void MainComponent::applyCreateHooks()
{
    // The settings first, so the panel opens on them.
    corvel::ui::readCreateHooks(createSet, &library.vocab);
    create->refresh();
    if (environment("CORVEL_CREATE_PANEL") == "1" && ! create->isVisible())
        toggleCreatePanel();
    if (const char* render = std::getenv("CORVEL_CREATE_RENDER"))
    {
        const auto word = corvel::io::decodeUtf8(render).trim().toLowerCase();
        if (word == "samples")
            create->renderKind = corvel::ui::RenderKind::Copies;
        else if (word == "corvel")
            create->renderKind = corvel::ui::RenderKind::Audio;
        else if (word == "midi")
            create->renderKind = corvel::ui::RenderKind::Midi;
        create->refresh();
        create->startRender();
    }
    showCreateSettingsChanged();
    if (const auto brief = environment("CORVEL_BUILD"); brief.isNotEmpty())
        buildTrack(brief);
}
