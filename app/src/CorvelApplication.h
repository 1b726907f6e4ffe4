#pragma once

#include "corvel/ui/widgets/NativeWindowName.h"
#include "corvel/ui/widgets/WindowFrame.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvel
{
class AudioHost;
class Rig;
}
namespace corvel::platform
{
class InstanceLock;
class QuitSignals;
}
namespace corvel::ui
{
class AiDryRun;
class AppMenu;
}
class MainComponent;

class CorvelApplication : public juce::JUCEApplication
{
public:
    /** The main window: MainComponent as its content and the application menu. */
    class MainWindow : public juce::DocumentWindow
    {
    public:
        MainWindow(const juce::String& title, corvel::Rig& rig);
        ~MainWindow() override;

        void closeButtonPressed() override;

        /** Exit and the close button: unsaved work is asked about first, as New asks, and the
            application quits once it is saved or let go. */
        void quitAskingToSave();

        /** CORVEL_WINDOW's size at 80, 80, else the main display's user area (at least 1100 x 640),
            until the window manager's frame is known (then framedDisplayBounds). */
        juce::Rectangle<int> initialBounds() const;

    private:
        MainComponent* content = nullptr; // owned by the window
        std::unique_ptr<corvel::ui::AppMenu> menu;
        corvel::ui::NativeWindowNames windowNames;
        std::unique_ptr<corvel::ui::FramePlacer> framePlacer;
    };

    CorvelApplication();
    ~CorvelApplication() override;

    const juce::String getApplicationName() override { return "Corvel"; }
    const juce::String getApplicationVersion() override { return CORVEL_VERSION_TEXT; }
    bool moreThanOneInstanceAllowed() override;

    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    /** File > Exit and the window's close button: asks about unsaved work before quitting. */
    void systemRequestedQuit() override;
    /** SIGTERM and SIGHUP: the session is ending, so the quit is orderly and asks nothing. */
    void quitBySignal(int signal);

    /** Every quit goes through here once nothing more is asked: the shutdown limit starts (a
        shutdown still running after it ends the process, as `signal` would when above 0), then
        the message loop is asked to end. */
    static void quitWithin(int signal);

private:
    // First, so that it goes last: held while anything of this copy may still write its files.
    std::unique_ptr<corvel::platform::InstanceLock> instanceLock;
    std::unique_ptr<corvel::ui::AiDryRun> dryRun;
    std::unique_ptr<corvel::AudioHost> host;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<corvel::platform::QuitSignals> quitSignals;
    // False in a copy that handed over to one already running: JUCE shuts it down unstarted.
    bool started = false;

    static void armShutdownLimit(int signal);
    void startHeadless();
    void dumpPrompts();
    /** False when a copy with this app-data folder already runs and this start is no job of
        its own: it then hands over (it only logs that it did) and quits unstarted. */
    bool takeInstanceLock();
};
