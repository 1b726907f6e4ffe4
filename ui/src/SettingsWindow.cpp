#include "corvel/ui/SettingsWindow.h"

#include "corvel/ui/Theme.h"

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
    for (const char* name : kPageNames)
        tabs.addTab(name, theme::colours().panel, new juce::Component(), true);
    tabs.setSize(900, 640);
    setContentNonOwned(&tabs, true);
    setResizable(true, false);
    centreWithSize(getWidth(), getHeight());
}

SettingsWindow::~SettingsWindow()
{
    clearContentComponent();
}

void SettingsWindow::showPage(int page)
{
    tabs.setCurrentTabIndex(page >= 0 && page < kPageCount ? page : 0);
    showAndRefresh();
}

void SettingsWindow::showAndRefresh()
{
    setVisible(true);
    toFront(true);
}

int SettingsWindow::currentPage() const
{
    return tabs.getCurrentTabIndex();
}

void SettingsWindow::closeButtonPressed()
{
    setVisible(false);
}
} // namespace corvel::ui
