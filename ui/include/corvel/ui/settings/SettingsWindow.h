#pragma once
// The program's second top-level window: every settings page in one row of tabs. The main
// window builds it on first use, fills the pages' callbacks, and from then on shows and hides it.

#include "corvel/ui/widgets/WindowFrame.h"
#include "corvel/ui/widgets/WindowLook.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace juce
{
class AudioDeviceManager;
}

namespace corvel
{
class Engine;
class Transport;
}

namespace corvel::ui
{
class AboutPage;
class AiPanel;
class TagLibrary;
class AudioPage;
class GeneralPage;
class InputMatrix;
class IoPage;
class MapRegistry;
class MappingPage;
class MidiMap;
class MidiMatrix;
class MidiPage;
class MidiRouter;
class ProjectsPage;
class RenderPage;
class TimeStretchPage;

class SettingsWindow : public juce::DocumentWindow
{
public:
    /** Page numbers, as the application menu and the main window ask for them; the tabs on
        screen go in another order. */
    enum Page
    {
        kIo = 0,
        kAudio = 1,
        kMidi = 2,
        kMapping = 3,
        kAi = 4,
        kTimeStretch = 5,
        kGeneral = 6,
        kProjects = 7,
        kRender = 8,
        kAbout = 9,
        kSamples = 10,
        kPageCount = 11
    };

    /** Without a device manager (null) the I/O, AUDIO, MIDI and MAPPING pages are not built.
        Everything passed in outlives the window. */
    SettingsWindow(juce::AudioDeviceManager* devices, MidiRouter& router, Engine& engine, Transport& transport,
                   TagLibrary& library, InputMatrix& inputRouting, MidiMatrix& midiRouting, MapRegistry& registry,
                   MidiMap& map);
    ~SettingsWindow() override;

    /** Selects the page's tab (a page without one selects the first, GENERAL), then shows. The
        page lies in 0..10. */
    void showPage(int page);
    /** Shows the window in front on its current tab; refreshes the AI panel when its tab is
        current, and the device pages every time. */
    void showAndRefresh();

    /** The page of the current tab. */
    int currentPage() const;
    /** The tab a page sits on, -1 when it has none. */
    int tabIndexOf(int page) const { return page >= 0 && page < kPageCount ? tabIndex[(size_t) page] : -1; }
    juce::TabbedComponent& tabbed() { return tabs; }

    /** The GENERAL and ABOUT pages' update launcher; the window starts with the musician's check
        (UpdateCheck::checkNow). An empty one (a plug-in) hides both pages' buttons. */
    void setUpdateLauncher(std::function<void(std::function<void()>)> launcher);

    GeneralPage& generalPage() { return *general; }
    AboutPage& aboutPage() { return *about; }
    ProjectsPage& projectsPage() { return *projects; }
    TimeStretchPage& timeStretchPage() { return *timeStretch; }
    AiPanel* aiPanel() const { return ai.get(); }
    /** Null without a device manager. */
    IoPage* ioPage() const { return io; }
    AudioPage* audioPage() const { return audio; }
    MidiPage* midiPage() const { return midi; }
    MappingPage* mappingPage() const { return mapping; }
    /** The RENDER page, over the engine and transport; its owner fills its providers. */
    RenderPage* renderPage() const { return render; }

    /** Ends every input's monitoring (each HEAR off), keeps the routing, hides the window. */
    void closeButtonPressed() override;
    /** Escape and Ctrl+W close the window, as its close button does. */
    bool keyPressed(const juce::KeyPress& key) override;

    /** Shows the tips of this window's components (the main window's tooltip window shows only
        its own). */
    juce::TooltipWindow& tooltips() { return windowLook.tooltips(); }

private:
    WindowLook windowLook{ *this, WindowLook::Reach::thisWindow }; // before every page it draws
    juce::TabbedComponent tabs{ juce::TabbedButtonBar::TabsAtTop };
    std::array<int, kPageCount> tabIndex;
    std::unique_ptr<AiPanel> ai; // its samples page is shown on the SAMPLES tab, not owned by it
    GeneralPage* general = nullptr;
    AboutPage* about = nullptr;
    ProjectsPage* projects = nullptr;
    TimeStretchPage* timeStretch = nullptr;
    IoPage* io = nullptr;
    AudioPage* audio = nullptr;
    MidiPage* midi = nullptr;
    MappingPage* mapping = nullptr; // inside its scroller, which the tab owns
    RenderPage* render = nullptr;   // owned by its tab
    InputMatrix& inputs;
    // Centred by its frame once the window manager has framed it, at its first showing.
    FramePlacer framePlacer;

    void addPage(int page, juce::Component* content, bool owned);
};
} // namespace corvel::ui
