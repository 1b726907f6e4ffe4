#include "corvel/ui/settings/SettingsWindow.h"

#include "corvel/ui/ai/AiPanel.h"
#include "corvel/ui/mapping/MappingPage.h"
#include "corvel/ui/settings/AboutPage.h"
#include "corvel/ui/settings/AudioPage.h"
#include "corvel/ui/settings/GeneralPage.h"
#include "corvel/ui/settings/IoPage.h"
#include "corvel/ui/settings/MidiPage.h"
#include "corvel/ui/settings/ProjectsPage.h"
#include "corvel/ui/settings/RenderPage.h"
#include "corvel/ui/settings/TimeStretchPage.h"
#include "corvel/ui/settings/UpdateCheck.h"
#include "corvel/ui/widgets/NativeWindowName.h"
#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui
{
namespace
{
constexpr int kWidth = 900, kHeight = 660, kMinWidth = 760, kMinHeight = 540;
const char* const kPageNames[SettingsWindow::kPageCount] = {
    "I/O", "AUDIO", "MIDI", "MAPPING", "AI", "TIME-STRETCH", "GENERAL", "PROJECTS", "RENDER", "ABOUT", "SAMPLES",
};
}

SettingsWindow::SettingsWindow(juce::AudioDeviceManager* devices, MidiRouter& router, Engine& engine,
                               Transport& transport, TagLibrary& library, InputMatrix& inputRouting,
                               MidiMatrix& midiRouting, MapRegistry& registry, MidiMap& map)
    : juce::DocumentWindow(juce::String::fromUTF8("Corvel — settings"), theme::colours().window,
                           juce::DocumentWindow::closeButton, true),
      inputs(inputRouting), framePlacer(*this, [this](juce::BorderSize<int> frame) {
          const auto& displays = juce::Desktop::getInstance().getDisplays();
          const auto* display = displays.getDisplayForRect(getScreenBounds());
          if (display == nullptr)
              return getBounds();
          return centredFrameBounds(display->userArea, frame, { kWidth, kHeight }, { kMinWidth, kMinHeight });
      })
{
    tabIndex.fill(-1);
    tabs.setOutline(0);
    tabs.setTabBarDepth(30);
    tabs.setColour(juce::TabbedComponent::backgroundColourId, theme::colours().window);

    ai = std::make_unique<AiPanel>(library);
    auto ownedProjects = std::make_unique<ProjectsPage>();
    projects = ownedProjects.get();
    auto ownedRender = std::make_unique<RenderPage>(engine, transport);
    render = ownedRender.get();
    auto ownedGeneral = std::make_unique<GeneralPage>();
    general = ownedGeneral.get();

    addPage(kGeneral, ownedGeneral.release(), true);
    addPage(kAi, ai.get(), false);
    addPage(kSamples, &ai->samples(), false);
    if (devices != nullptr)
    {
        io = new IoPage(*devices, router, midiRouting);
        addPage(kIo, io, true);
        audio = new AudioPage(*devices, inputRouting);
        addPage(kAudio, audio, true);
        midi = new MidiPage(midiRouting);
        addPage(kMidi, midi, true);
        auto page = std::make_unique<MappingPage>(registry, map);
        mapping = page.get();
        addPage(kMapping, new MappingScroller(std::move(page)), true);
    }
    timeStretch = new TimeStretchPage(engine);
    addPage(kTimeStretch, timeStretch, true);
    addPage(kProjects, ownedProjects.release(), true);
    addPage(kRender, ownedRender.release(), true);
    about = new AboutPage();
    addPage(kAbout, about, true);

    setUpdateLauncher([](std::function<void()> done) { UpdateCheck::checkNow(std::move(done)); });
    setContentNonOwned(&tabs, false);
    setUsingNativeTitleBar(true);
    setResizable(true, false);
    setResizeLimits(kMinWidth, kMinHeight, 2200, 1600);
    centreWithSize(kWidth, kHeight);
}

SettingsWindow::~SettingsWindow()
{
    clearContentComponent();
    // The tabs show the AI panel and its samples page without owning them: off they come first.
    for (int i = tabs.getNumTabs(); --i >= 0;)
        if (tabs.getTabContentComponent(i) == ai.get() || tabs.getTabContentComponent(i) == &ai->samples())
            tabs.removeTab(i);
}

void SettingsWindow::addPage(int page, juce::Component* content, bool owned)
{
    tabIndex[(size_t) page] = tabs.getNumTabs();
    tabs.addTab(kPageNames[page], theme::colours().window, content, owned);
}

void SettingsWindow::showPage(int page)
{
    const int tab = tabIndexOf(page);
    tabs.setCurrentTabIndex(tab >= 0 ? tab : 0);
    showAndRefresh();
}

void SettingsWindow::showAndRefresh()
{
    setVisible(true);
    toFront(true);
    framePlacer.placeWhenFramed();
    nameNativeWindows();
    if (tabs.getCurrentTabIndex() == tabIndex[kAi])
        ai->activate();
    if (audio != nullptr)
        audio->refresh();
    if (io != nullptr)
        io->refresh();
    if (midi != nullptr)
        midi->refresh();
    if (mapping != nullptr)
        mapping->refresh();
}

int SettingsWindow::currentPage() const
{
    const int tab = tabs.getCurrentTabIndex();
    for (int page = 0; page < kPageCount; ++page)
        if (tabIndex[(size_t) page] == tab)
            return page;
    return kGeneral;
}

void SettingsWindow::setUpdateLauncher(std::function<void(std::function<void()>)> launcher)
{
    general->setUpdateLauncher(launcher);
    about->setCheckForUpdates(std::move(launcher));
}

void SettingsWindow::closeButtonPressed()
{
    // Monitoring is for while the musician looks at the AUDIO page.
    inputs.clearHear();
    setVisible(false);
}

bool SettingsWindow::keyPressed(const juce::KeyPress& key)
{
    // Without this the keys that close every other window of the desktop do nothing here.
    const bool closeKey = key == juce::KeyPress(juce::KeyPress::escapeKey)
                          || key == juce::KeyPress('w', juce::ModifierKeys::commandModifier, 0);
    if (! closeKey)
        return juce::DocumentWindow::keyPressed(key);
    closeButtonPressed();
    return true;
}
} // namespace corvel::ui
