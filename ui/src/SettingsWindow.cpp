#include "corvel/ui/SettingsWindow.h"

#include "corvel/ui/AboutPage.h"
#include "corvel/ui/AiPanel.h"
#include "corvel/ui/AudioPage.h"
#include "corvel/ui/IoPage.h"
#include "corvel/ui/MappingPage.h"
#include "corvel/ui/MidiPage.h"
#include "corvel/ui/GeneralPage.h"
#include "corvel/ui/Theme.h"
#include "corvel/ui/UpdateCheck.h"

namespace corvel::ui
{
namespace
{
const char* const kPageNames[SettingsWindow::kPageCount] = {
    "I/O", "AUDIO", "MIDI", "MAPPING", "AI", "TIME-STRETCH", "GENERAL", "PROJECTS", "RENDER", "ABOUT", "SAMPLES",
};
}

SettingsWindow::SettingsWindow()
    : juce::DocumentWindow("Corvel Settings", theme::colours().window, juce::DocumentWindow::closeButton, true)
{
    setUsingNativeTitleBar(true);
    for (int page = 0; page < kPageCount; ++page)
    {
        juce::Component* content = page == kGeneral ? static_cast<juce::Component*>(new GeneralPage())
                                   : page == kAbout ? static_cast<juce::Component*>(new AboutPage())
                                                    : new juce::Component();
        tabs.addTab(kPageNames[page], theme::colours().panel, content, true);
    }
    setUpdateLauncher([](std::function<void()> done) { UpdateCheck::checkNow(std::move(done)); });
    tabs.setSize(900, 640);
    setContentNonOwned(&tabs, true);
    setResizable(true, false);
    centreWithSize(getWidth(), getHeight());
}

SettingsWindow::~SettingsWindow()
{
    clearContentComponent();
    // The tabs show the panel and its page without owning them: take them off before they go.
    if (ai != nullptr)
    {
        tabs.removeTab(kSamples);
        tabs.removeTab(kAi);
    }
}

void SettingsWindow::attachAiPages(TagLibrary& library)
{
    if (ai != nullptr)
        return;
    const int shown = tabs.getCurrentTabIndex();
    ai = std::make_unique<AiPanel>(library);
    tabs.removeTab(kAi);
    tabs.addTab(kPageNames[kAi], theme::colours().panel, ai.get(), false, kAi);
    tabs.removeTab(kSamples);
    tabs.addTab(kPageNames[kSamples], theme::colours().panel, &ai->samples(), false, kSamples);
    tabs.setCurrentTabIndex(shown);
}

void SettingsWindow::showPage(int page)
{
    tabs.setCurrentTabIndex(page >= 0 && page < kPageCount ? page : 0);
    showAndRefresh();
}

void SettingsWindow::attachDevicePages(juce::AudioDeviceManager& devices, MidiRouter& router, MidiMatrix& midiRouting,
                                       InputMatrix& inputRouting)
{
    if (io != nullptr)
        return;
    const int shown = tabs.getCurrentTabIndex();
    io = new IoPage(devices, router, midiRouting);
    audio = new AudioPage(devices, inputRouting);
    midi = new MidiPage(midiRouting);
    inputs = &inputRouting;
    juce::Component* pages[] = { io, audio, midi };
    for (int page = kIo; page <= kMidi; ++page)
    {
        tabs.removeTab(page);
        tabs.addTab(kPageNames[page], theme::colours().panel, pages[page], true, page);
    }
    tabs.setCurrentTabIndex(shown);
}

MappingPage& SettingsWindow::attachMappingPage(MapRegistry& registry, MidiMap& map)
{
    if (mapping != nullptr)
        return *mapping;
    const int shown = tabs.getCurrentTabIndex();
    auto page = std::make_unique<MappingPage>(registry, map);
    mapping = page.get();
    tabs.removeTab(kMapping);
    tabs.addTab(kPageNames[kMapping], theme::colours().panel, new MappingScroller(std::move(page)), true, kMapping);
    tabs.setCurrentTabIndex(shown);
    return *mapping;
}

void SettingsWindow::showAndRefresh()
{
    if (io != nullptr)
    {
        io->refresh();
        audio->refresh();
        midi->refresh();
    }
    setVisible(true);
    toFront(true);
    if (ai != nullptr && tabs.getCurrentTabIndex() == kAi)
        ai->activate();
}

int SettingsWindow::currentPage() const
{
    return tabs.getCurrentTabIndex();
}

void SettingsWindow::setUpdateLauncher(std::function<void(std::function<void()>)> launcher)
{
    generalPage().setUpdateLauncher(launcher);
    aboutPage().setCheckForUpdates(std::move(launcher));
}

GeneralPage& SettingsWindow::generalPage()
{
    return *static_cast<GeneralPage*>(tabs.getTabContentComponent(kGeneral));
}

AboutPage& SettingsWindow::aboutPage()
{
    return *static_cast<AboutPage*>(tabs.getTabContentComponent(kAbout));
}

void SettingsWindow::closeButtonPressed()
{
    // Monitoring is for while the musician looks at the AUDIO page.
    if (inputs != nullptr)
        inputs->clearHear();
    setVisible(false);
}
} // namespace corvel::ui
