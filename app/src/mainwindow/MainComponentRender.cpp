// The main window's side of the RENDER page: its four providers over the strips' players and the
// start-up hook that renders or copies every loaded player.

#include "MainComponent.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/ui/settings/RenderPage.h"
#include "corvel/ui/settings/SettingsWindow.h"

#include <cstdlib>
#include <utility>

void MainComponent::attachRenderPage()
{
    auto& page = *settings->renderPage();
    page.getSession = [this] { return snapshotSession(); };
    page.getSample = [this](int player) { return stripPlayers[player].sample; };
    page.getName = [this](int player) {
        const auto& sample = stripPlayers[player].sample;
        return sample != nullptr ? corvel::io::decodeUtf8(sample->name) : juce::String();
    };
    page.getPath = [this](int player) { return stripPlayers[player].samplePath; };
}

void MainComponent::applyRenderHook()
{
    const char* value = std::getenv("CORVEL_RENDER");
    if (value == nullptr)
        return;
    const auto word = corvel::io::decodeUtf8(value).trim();
    if (word != "1" && word != "2")
        return;
    openSettings(corvel::ui::SettingsWindow::kRender);
    // The players of a project opened at start are loaded once the loader has their samples.
    renderAtStart = word == "2" ? 2 : 1;
}

void MainComponent::tickRenderHook()
{
    if (renderAtStart > 0 && ! stripPlayers.awaitsLoader() && settings != nullptr)
        settings->renderPage()->startAllLoaded(std::exchange(renderAtStart, 0) == 2);
}
