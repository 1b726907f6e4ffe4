#include "CorvelApplication.h"

#include "StartRoads.h"
#include "WindowBounds.h"
#include "mainwindow/MainComponent.h"

#include "corvel/ai/AiDryRun.h"
#include "corvel/ai/PromptDump.h"
#include "corvel/io/AppData.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/platform/InstanceLock.h"
#include "corvel/platform/QuitSignals.h"
#include "corvel/platform/ShutdownLimit.h"
#include "corvel/rig/AudioHost.h"
#include "corvel/ui/menu/AppMenu.h"
#include "corvel/ui/widgets/NativeWindowName.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WindowFrame.h"

#include <cstdlib>
#include <iostream>

namespace
{
juce::String environment(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? juce::String() : corvel::io::decodeUtf8(value);
}
} // namespace

CorvelApplication::MainWindow::MainWindow(const juce::String& title, corvel::Rig& rig)
    : DocumentWindow(title, theme::colours().window, DocumentWindow::allButtons, false)
{
    // Off the desktop until it is whole: each of these steps would otherwise show a half-built
    // window (at 128 x 128) for as long as the content takes to build.
    setUsingNativeTitleBar(true);
    content = new MainComponent(rig);
    setContentOwned(content, true);
    setResizable(true, false);
    setResizeLimits(corvel::kMinWindowWidth, corvel::kMinWindowHeight, 32000, 32000);
    setBounds(initialBounds());
    addToDesktop();
    setVisible(true);
    menu = std::make_unique<corvel::ui::AppMenu>(*content, rig, *this);
    corvel::ui::nameNativeWindows();
    if (! corvel::requestedWindowBounds(environment("CORVEL_WINDOW")))
    {
        // The display rule is for the whole window, title bar included: once the window manager
        // has framed it, the content gives up the frame's room.
        framePlacer = std::make_unique<corvel::ui::FramePlacer>(*this, [this](juce::BorderSize<int> frame) {
            const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
            return display != nullptr ? corvel::framedDisplayBounds(display->userArea, frame) : getBounds();
        });
        framePlacer->placeWhenFramed();
    }
}

CorvelApplication::MainWindow::~MainWindow()
{
    // The menu listens to the window's keys and is its menu bar model, so it goes first.
    menu.reset();
}

void CorvelApplication::MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}

void CorvelApplication::MainWindow::quitAskingToSave()
{
    content->projects().askToSaveThen("Exit", [] { CorvelApplication::quitWithin(0); });
}

juce::Rectangle<int> CorvelApplication::MainWindow::initialBounds() const
{
    std::optional<juce::Rectangle<int>> area;
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;
    return corvel::initialWindowBounds(environment("CORVEL_WINDOW"), area, getBounds());
}

CorvelApplication::CorvelApplication() = default;

CorvelApplication::~CorvelApplication()
{
    dryRun.reset();
    window.reset();
    host.reset();
    quitSignals.reset();
}

bool CorvelApplication::moreThanOneInstanceAllowed()
{
    // JUCE's own check locks one file in /var/tmp for the whole machine: a second account (or
    // anyone holding that file) would keep Corvel from starting. The lock taken in initialise
    // belongs to the user and the app-data folder instead.
    return true;
}

bool CorvelApplication::takeInstanceLock()
{
    if (corvel::startsOnItsOwn())
        return true;
    instanceLock = std::make_unique<corvel::platform::InstanceLock>(corvel::appDataFolder());
    using State = corvel::platform::InstanceLock::State;
    if (instanceLock->state() == State::heldElsewhere)
    {
        instanceLock.reset();
        return false;
    }
    if (instanceLock->state() == State::unavailable) // nobody can tell: never keep the musician out
        corvel::diagnostics::log("start: no single-instance lock (" + instanceLock->problem() + "); starting anyway");
    return true;
}

void CorvelApplication::initialise(const juce::String&)
{
    if (! takeInstanceLock())
    {
        quit(); // JUCE then shuts this copy down unstarted
        return;
    }
    started = true;
    // A log-out or a closed terminal quits in order, so a running take is kept; a question
    // would only hold up the end of the session.
    quitSignals = std::make_unique<corvel::platform::QuitSignals>(
        [this](int signal) { quitBySignal(signal); },
        [](int signal) {
            corvel::diagnostics::log(
                "quit: asked to by the system (" + corvel::platform::quitSignalName(signal) + "), no answer within "
                + juce::String(corvel::platform::QuitSignals::kGraceMs / 1000) + " s: ended at once");
        });

    if (environment("CORVEL_AI_DRY").isNotEmpty())
    {
        startHeadless();
        return;
    }
    if (environment("CORVEL_PROMPT_DUMP").isNotEmpty())
    {
        dumpPrompts();
        return;
    }

    theme::loadMode();
    host.reset();
    host = std::make_unique<corvel::AudioHost>();
    host->openAudioDevice();
    window.reset();
    window = std::make_unique<MainWindow>(getApplicationName(), *host);
}

void CorvelApplication::startHeadless()
{
    // No theme, no audio host and no window: the message loop runs until the run calls back.
    const juce::String build = environment("CORVEL_BUILD");
    dryRun.reset();
    dryRun = std::make_unique<corvel::ui::AiDryRun>();
    const juce::String brief = build.isNotEmpty() ? build : juce::String("dark disco with a bass that leads");
    const bool running = dryRun->start(brief, environment("CORVEL_AI_DRY"), [] {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->quit();
    });
    if (! running)
    {
        std::cerr << dryRun->reportProblem() << std::endl;
        setApplicationReturnValue(1);
        quit();
    }
}

void CorvelApplication::dumpPrompts()
{
    // What the model would be told, on standard output; no window, no device, no network.
    corvel::ui::TagLibrary library;
    library.load();
    std::cout << corvel::ui::promptDump(library, environment("CORVEL_PROMPT_DUMP")) << std::flush;
    quit();
}

void CorvelApplication::shutdown()
{
    if (! started)
    {
        // The log is the running copy's too; this one opened nothing and closed nothing.
        corvel::diagnostics::log("start: Corvel is already running; this copy closed without opening anything");
        return;
    }
    namespace shutdownLimit = corvel::platform::shutdown;
    armShutdownLimit(0); // whatever quit the loop (the dry run's end, a hook), the end is bounded
    shutdownLimit::step("ending the dry run");
    dryRun.reset();
    shutdownLimit::step("closing the window");
    window.reset();
    shutdownLimit::step("closing the audio device");
    host.reset();
    shutdownLimit::step("writing the last log line");
    corvel::diagnostics::log("quit: device closed, shutdown complete");
    shutdownLimit::step("putting back the quit signals");
    quitSignals.reset(); // until here a second request only waits in the pipe
    shutdownLimit::step("leaving the process");
}

void CorvelApplication::armShutdownLimit(int signal)
{
    corvel::platform::shutdown::arm(corvel::platform::shutdown::kLimitMs, signal, [](const char* step) {
        corvel::diagnostics::log("quit: still " + juce::String(step) + " "
                                 + juce::String(corvel::platform::shutdown::kLimitMs / 1000)
                                 + " s after the quit began: ended at once");
    });
}

void CorvelApplication::quitWithin(int signal)
{
    armShutdownLimit(signal);
    quit();
}

void CorvelApplication::systemRequestedQuit()
{
    if (window != nullptr)
        window->quitAskingToSave();
    else
        quitWithin(0);
}

void CorvelApplication::quitBySignal(int signal)
{
    corvel::diagnostics::log("quit: asked to by the system (" + corvel::platform::quitSignalName(signal) + ")");
    quitWithin(signal);
}
