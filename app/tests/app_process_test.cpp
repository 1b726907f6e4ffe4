// The real Corvel executable, started as a musician would start it, each run on its own
// X server so that parallel tests never click into each other's windows.

#include "AudioTestEnv.h"
#include "CorvelRun.h"
#include "JackClientTurn.h"
#include "OwnDisplay.h"
#include "SpecialFiles.h"
#include "TempAppData.h"
#include "TestWav.h"
#include "WaitUntil.h"

#include "corvel/library/TagLibrary.h"
#include "corvel/project/NoteJson.h"
#include "corvel/project/ProjectFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <thread>

namespace
{
const juce::String kLastLine = "quit: device closed, shutdown complete";
const juce::String kHandedOver = "start: Corvel is already running; this copy closed without opening anything";

bool toolExists(const juce::String& name)
{
    juce::ChildProcess which;
    return which.start("which " + name, juce::ChildProcess::wantStdOut)
           && which.readAllProcessOutput().trim().isNotEmpty();
}

/** Runs a command to its end (at most 10 s) and returns what it printed. */
juce::String run(const juce::StringArray& command)
{
    juce::ChildProcess child;
    if (! child.start(command, juce::ChildProcess::wantStdOut))
        return {};
    auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish(10000);
    return output;
}

class CorvelProcess : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! toolExists("Xvfb") || ! toolExists("xdotool") || ! toolExists("xwininfo"))
            GTEST_SKIP() << "needs Xvfb, xdotool and xwininfo";
        display = std::make_unique<corvel::test::OwnDisplay>();
        ASSERT_TRUE(display->ready);
        setenv("JACK_NO_START_SERVER", "1", 1);
        // The single-instance lock is the app-data folder's: tests side by side, each with a
        // folder of its own, never hand over to one another.
        unsetenv("CORVEL_SECOND_INSTANCE");
        unsetenv("CORVEL_WINDOW");
    }

    juce::String log() const { return appData.appData().getChildFile("diagnostics.log").loadFileAsString(); }

    bool waitForLog(const juce::String& text, int count = 1)
    {
        return corvel::test::waitUntil([&] {
            const auto now = log();
            int found = 0;
            for (int at = now.indexOf(text); at >= 0; at = now.indexOf(at + 1, text))
                ++found;
            return found >= count;
        });
    }

    bool start(juce::ChildProcess& app)
    {
        const bool started = app.start(juce::StringArray{ CORVEL_EXECUTABLE }, 0);
        return started && waitForLog("---- Corvel ");
    }

    /** The geometries, like "1280x720+80+80", of the mapped top-level windows with this name.
        JUCE creates a window at its content's size and maps it once its bounds are set, so an
        unmapped one says nothing yet. */
    static juce::StringArray mappedWindows(const juce::String& name)
    {
        juce::StringArray found;
        for (const auto& line : juce::StringArray::fromLines(run({ "xwininfo", "-root", "-children" })))
        {
            if (! line.contains("\"" + name + "\":"))
                continue;
            // One query reads the map state and then the geometry: a mapped window's is final.
            const auto info = run({ "xwininfo", "-id", line.trim().upToFirstOccurrenceOf(" ", false, false) });
            if (info.contains("Map State: IsViewable"))
                found.add(info.fromFirstOccurrenceOf("-geometry ", false, false)
                              .upToFirstOccurrenceOf("\n", false, false)
                              .trim());
        }
        return found;
    }

    /** The Corvel windows on the screen, once there are at least `count` (or the tests'
        patience ran out). */
    juce::StringArray windowGeometries(int count = 1)
    {
        juce::StringArray found;
        corvel::test::waitUntil([&] { return (found = mappedWindows("Corvel")).size() >= count; });
        return found;
    }

    /** File > Exit with the mouse and keyboard, as a musician would choose it; the File menu's
        title sits 20, 12 into a window whose top left corner is at x, y. The keys go in once the
        menu is on the screen; a click that came before the window took input is made again. */
    void chooseFileExit(int x = 0, int y = 0)
    {
        for (int click = 0; click < 3; ++click)
        {
            run({ "xdotool", "mousemove", juce::String(x + 20), juce::String(y + 12), "click", "1" });
            for (int i = 0; i < 200; ++i)
            {
                if (! mappedWindows("menu").isEmpty())
                {
                    run({ "xdotool", "key", "Up", "Return" }); // Up from the top wraps to the last item, Exit
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
    }

    /** The id of the mapped top-level window with this title, or empty. */
    static juce::String mappedWindowId(const juce::String& title)
    {
        for (const auto& line : juce::StringArray::fromLines(run({ "xwininfo", "-root", "-children" })))
            if (line.contains("\"" + title + "\":"))
            {
                const auto id = line.trim().upToFirstOccurrenceOf(" ", false, false);
                if (run({ "xwininfo", "-id", id }).contains("Map State: IsViewable"))
                    return id;
            }
        return {};
    }

    /** Presses a key in the top-level window with this title (a message box) until it goes:
        the window takes the input focus first, as there is no window manager to give it, and a
        key that came before the box took input is pressed again. False when no such window
        showed or it stayed. */
    static bool pressInWindow(const juce::String& title, const juce::String& key)
    {
        juce::String id;
        if (! corvel::test::waitUntil([&] { return (id = mappedWindowId(title)).isNotEmpty(); }))
            return false;
        for (int press = 0; press < 10 && id.isNotEmpty(); ++press)
        {
            run({ "xdotool", "windowfocus", id, "key", key });
            for (int i = 0; i < 20 && (id = mappedWindowId(title)).isNotEmpty(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return id.isEmpty();
    }

    static juce::String lastLine(const juce::String& text)
    {
        auto lines = juce::StringArray::fromLines(text.trimEnd());
        return lines.isEmpty() ? juce::String() : lines[lines.size() - 1];
    }

    corvel::test::TempAppData appData;
    std::unique_ptr<corvel::test::OwnDisplay> display;
};

TEST_F(CorvelProcess, OnJackItPlaysAt256FramesAndQuitsThroughFileExit)
{
    if (! corvel::test::jackIsRunning())
        GTEST_SKIP() << "no JACK server running";
    setenv("CORVEL_WINDOW", "1280x720", 1);
    juce::ChildProcess app;
    {
        const corvel::test::JackClientTurn turn; // until Corvel's device is open
        ASSERT_TRUE(start(app));
        ASSERT_TRUE(waitForLog("audio: "));
    }
    EXPECT_EQ(windowGeometries(), juce::StringArray("1280x720+80+80"));
    EXPECT_TRUE(log().contains(juce::String::fromUTF8("audio: 48000 Hz · block 256 fr (5.3 ms) · output latency ")))
        << log();

    const corvel::test::JackClientTurn turn; // while jack_lsp looks and Corvel closes its device
    // The JACK graph names the program, not the framework ("JUCEJack"). Other tests' copies
    // may hold the server at the same time, and JACK then numbers the later ones "Corvel-02".
    const auto ports = juce::StringArray::fromLines(run({ "jack_lsp" }));
    const bool named = std::any_of(ports.begin(), ports.end(), [](const juce::String& port) {
        const auto client = port.upToFirstOccurrenceOf(":", false, false);
        return port.endsWith(":out_1")
               && (client == "Corvel"
                   || (client.startsWith("Corvel-") && client.substring(7).containsOnly("0123456789")));
    });
    EXPECT_TRUE(named) << ports.joinIntoString("\n");
    EXPECT_FALSE(ports.joinIntoString("\n").contains("JUCEJack")) << ports.joinIntoString("\n");
    chooseFileExit(80, 80);
    ASSERT_TRUE(app.waitForProcessToFinish(30000)) << log();
    EXPECT_EQ(app.getExitCode(), 0u);
    EXPECT_TRUE(lastLine(log()).endsWith(kLastLine)) << log();
}

namespace
{
/** A JACK dummy server of the test's own, under a name no other test uses, so it can be stopped
    (SIGSTOP: it then answers nothing, as a hung server does) without stopping anyone else's.
    JACK_DEFAULT_SERVER points at it for as long as it lives. It must end in order: the per-user
    table of JACK servers holds eight, and the entry of one that was killed is given back only
    when a server of the same name starts again, so a killed one is started once more and ended
    in order. */
class OwnJackServer
{
public:
    OwnJackServer()
        : name("corvel-stuck-" + juce::String(::getpid()) + "-"
               + juce::String(juce::Random::getSystemRandom().nextInt(1 << 30)))
    {
        if (const char* old = std::getenv("JACK_DEFAULT_SERVER"))
            previous = old;
        ready = start(server);
        setenv("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
    }
    ~OwnJackServer()
    {
        if (pid > 0)
            ::kill(pid, SIGCONT);
        // It waits out its dead client's time-outs (some 6 s) before it ends.
        if (! endInOrder(server))
        {
            juce::ChildProcess again;
            if (start(again))
                endInOrder(again);
        }
        if (previous.empty())
            unsetenv("JACK_DEFAULT_SERVER");
        else
            setenv("JACK_DEFAULT_SERVER", previous.c_str(), 1);
    }
    OwnJackServer(const OwnJackServer&) = delete;
    OwnJackServer& operator=(const OwnJackServer&) = delete;

    bool isReady() const { return ready && pid > 0; }
    void stopAnswering() const { ::kill(pid, SIGSTOP); }

private:
    juce::String name;
    juce::ChildProcess server;
    std::string previous;
    pid_t pid = -1;
    bool ready = false;

    bool start(juce::ChildProcess& process)
    {
        const juce::StringArray command{
            "jackd", "-n", name, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256"
        };
        if (! process.start(command, 0))
            return false;
        const bool up = run({ "jack_wait", "-s", name, "-w", "-t", "10" }).contains("available");
        pid = (pid_t) run({ "pgrep", "-f", "-n", "jackd -n " + name }).trim().getIntValue();
        return up;
    }

    bool endInOrder(juce::ChildProcess& process)
    {
        if (pid > 0)
            ::kill(pid, SIGTERM);
        if (process.waitForProcessToFinish(30000))
            return true;
        process.kill();
        return false;
    }
};
} // namespace

TEST_F(CorvelProcess, AQuitEndsWithinItsLimitWhenTheAudioServerNoLongerAnswers)
{
    // A JACK server that stopped answering held the close of the device (~JackAudioIODevice under
    // ~AudioHost), and with it the quit, for good: the window gone, the process and its
    // single-instance lock kept. A quit signal's watchdog had retired once the quit was taken up;
    // File > Exit and the close button had none.
    if (! toolExists("jackd") || ! toolExists("jack_wait") || ! toolExists("pgrep"))
        GTEST_SKIP() << "needs jackd, jack_wait and pgrep";
    const juce::String forced = "quit: still closing the audio device 10 s after the quit began: ended at once";
    struct Case
    {
        const char* quit;
        int status;
    };
    const Case cases[] = { { "SIGTERM", 128 + SIGTERM }, { "File > Exit", 1 } };
    int ended = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.quit);
        const OwnJackServer jack;
        ASSERT_TRUE(jack.isReady());
        corvel::test::CorvelRun app;
        ASSERT_TRUE(app.start());
        ASSERT_TRUE(waitForLog("audio: 48000 Hz", ended + 1)) << log();
        ASSERT_FALSE(windowGeometries().isEmpty());
        jack.stopAnswering();
        if (c.status == 1)
            chooseFileExit();
        else
            app.sendSignal(SIGTERM);
        EXPECT_EQ(app.waitForExit(60000), c.status) << log();
        EXPECT_TRUE(waitForLog(forced, ++ended)) << log();
    }
    // The window had closed in order before the device hung, taking the running sentinel with it.
    EXPECT_FALSE(appData.appData().getChildFile("Recovery/running.flag").exists());
}

TEST_F(CorvelProcess, WithoutAnyDeviceItStartsAndQuitsCleanly)
{
    corvel::test::NoAudioDevices none;
    setenv("CORVEL_AI_DRY", "", 1); // empty: the normal road
    juce::ChildProcess app;
    ASSERT_TRUE(start(app));
    unsetenv("CORVEL_AI_DRY");
    // No CORVEL_WINDOW: the window fills the 1920 x 1080 screen of our own server.
    EXPECT_EQ(windowGeometries(), juce::StringArray("1920x1080+0+0"));

    chooseFileExit();
    ASSERT_TRUE(app.waitForProcessToFinish(30000)) << log();
    EXPECT_EQ(app.getExitCode(), 0u);
    // One line says why nothing plays; there was never a device to report.
    juce::StringArray audioLines;
    for (const auto& line : juce::StringArray::fromLines(log()))
        if (line.contains("  audio: "))
            audioLines.add(line.fromFirstOccurrenceOf("  ", false, false));
    ASSERT_EQ(audioLines.size(), 1) << log();
    EXPECT_TRUE(audioLines[0].startsWith("audio: no audio device")) << audioLines[0];
    EXPECT_TRUE(lastLine(log()).endsWith(kLastLine)) << log();
}

TEST_F(CorvelProcess, PipesWhereItsFilesShouldBeNeitherHoldUpTheStartNorTheQuit)
{
    // Each of these once held the start for good (or froze the window when read): a named pipe
    // is opened only by a reader that waits for a writer.
    corvel::test::NoAudioDevices none;
    const auto data = appData.appData();
    const char* names[] = { "general.json",        "ai.json",
                            "inputs.json",         "midi-routing.json",
                            "midi-map.json",       "tags.csv",
                            "library-folders.txt", "vocabulary.txt",
                            "samples-served.txt",  "display.txt",
                            "recent-projects.txt", "render-folder.txt",
                            "keys/openai.dpapi",   "Recovery/autosave.corvel" };
    for (const char* name : names)
        ASSERT_TRUE(corvel::test::makeSpecial(data.getChildFile(name), corvel::test::Special::pipe)) << name;
    ASSERT_TRUE(data.getChildFile("Recovery/running.flag").replaceWithText("x")); // so the autosave is offered
    const auto project = appData.home().getChildFile("song.corvel");
    ASSERT_TRUE(corvel::test::makeSpecial(project, corvel::test::Special::pipe));
    setenv("CORVEL_OPEN", project.getFullPathName().toRawUTF8(), 1);
    corvel::test::CorvelRun app;
    const bool started = app.start();
    unsetenv("CORVEL_OPEN");
    ASSERT_TRUE(started);
    EXPECT_FALSE(windowGeometries().isEmpty()) << log();
    EXPECT_TRUE(log().contains("project: could not open song.corvel: could not read " + project.getFullPathName()
                               + ": a named pipe, not a file\n"))
        << log();
    EXPECT_TRUE(log().contains("settings: " + data.getChildFile("general.json").getFullPathName()
                               + " not read: a named pipe, not a file\n"))
        << log();
    // A library file that stands there unread is refused: kept, moved aside before a save.
    EXPECT_TRUE(log().contains("library: tags.csv not read: a named pipe, not a file; kept as it is\n")) << log();

    // An autosave that is a pipe could only fail to restore: it is not offered, and the log says why.
    EXPECT_TRUE(log().contains("recovery: the last run did not close, but its autosave is not offered: "
                               "a named pipe, not a file\n"))
        << log();
    EXPECT_FALSE(log().contains("its autosave is offered")) << log();

    app.sendSignal(SIGTERM);
    EXPECT_EQ(app.waitForExit(corvel::test::kPatienceMs), 0) << log();
    EXPECT_TRUE(lastLine(log()).endsWith(kLastLine)) << log();
}

TEST_F(CorvelProcess, AStartUpBuildWithEveryStripOnRndFillsThemWithoutAModel)
{
    corvel::test::NoAudioDevices none;
    {
        const auto file = appData.home().getChildFile("bass.wav");
        ASSERT_TRUE(corvel::test::writeSineWav(file, 48000.0, 2, 4800));
        corvel::ui::TagLibrary library;
        corvel::library::SampleTags row;
        row.path = file.getFullPathName().toStdString();
        row.instrument.value = 11;
        library.upsert({ row });
        ASSERT_TRUE(library.saveTags());
    }
    setenv("CORVEL_CREATE_SET", "rnd:bass,rnd,rnd,rnd,rnd,rnd,rnd,rnd", 1);
    setenv("CORVEL_BUILD", "anything", 1);
    corvel::test::CorvelRun app;
    const bool started = app.start() && waitForLog("---- Corvel ");
    unsetenv("CORVEL_CREATE_SET");
    unsetenv("CORVEL_BUILD");
    ASSERT_TRUE(started);
    EXPECT_TRUE(waitForLog(juce::String::fromUTF8("build: RND only — 1 strip randomized, 7 with nothing indexed")))
        << log();
    ASSERT_FALSE(windowGeometries().isEmpty());

    // The build is unsaved work: File > Exit asks first, and Escape there cancels the quit.
    chooseFileExit();
    ASSERT_TRUE(pressInWindow("Exit", "Escape")) << log();
    EXPECT_EQ(app.waitForExit(1000), -1) << log();
    EXPECT_FALSE(log().contains("quit: ")) << log();

    // The end of the session asks nothing: the signal quits in order at once.
    app.sendSignal(SIGTERM);
    EXPECT_EQ(app.waitForExit(corvel::test::kPatienceMs), 0) << log();
    EXPECT_TRUE(log().contains("quit: asked to by the system (SIGTERM)\n")) << log();
    EXPECT_TRUE(lastLine(log()).endsWith(kLastLine)) << log();
}

TEST_F(CorvelProcess, AfterAKillTheNextStartOffersTheAutosaveBack)
{
    corvel::test::NoAudioDevices none;
    const auto recovery = appData.appData().getChildFile("Recovery");
    const auto autosave = recovery.getChildFile("autosave.corvel");
    const auto sentinel = recovery.getChildFile("running.flag");
    const juce::String offered = "recovery: the last run did not close";

    // The musician's work: a project opened at start, unlike a fresh one, so it is autosaved.
    corvel::SessionData work;
    work.players.resize(corvel::kPlayerCount);
    work.bpm = 97.0;
    work.players[3].notes = { { 0.0, 0.5, 2, 0.9f }, { 1.0, 0.5, 5, 0.7f } };
    const auto project = appData.home().getChildFile("mine.corvel");
    juce::String error;
    ASSERT_TRUE(corvel::project::save(project, work, error, nullptr)) << error;
    setenv("CORVEL_AUTOSAVE_SECONDS", "1", 1);
    setenv("CORVEL_OPEN", project.getFullPathName().toRawUTF8(), 1);
    {
        corvel::test::CorvelRun killed;
        ASSERT_TRUE(killed.start());
        ASSERT_TRUE(corvel::test::waitUntil([&] { return autosave.existsAsFile(); })) << log();
        killed.sendSignal(SIGKILL);
        EXPECT_EQ(killed.waitForExit(corvel::test::kPatienceMs), 128 + SIGKILL);
    }
    unsetenv("CORVEL_OPEN");
    EXPECT_TRUE(sentinel.existsAsFile());
    const auto autosaved = autosave.loadFileAsString();
    corvel::SessionData kept;
    ASSERT_TRUE(corvel::project::fromJson(autosaved, kept, error, nullptr)) << error;
    EXPECT_DOUBLE_EQ(kept.bpm, 97.0);
    ASSERT_EQ(kept.players.size(), work.players.size());
    EXPECT_EQ(juce::JSON::toString(corvel::project::notesToJson(kept.players[3].notes)),
              juce::JSON::toString(corvel::project::notesToJson(work.players[3].notes)));

    // Restore (Return, the first button); then killed again, so the offer comes back.
    {
        corvel::test::CorvelRun restoring;
        ASSERT_TRUE(restoring.start());
        ASSERT_TRUE(waitForLog(offered)) << log();
        ASSERT_TRUE(pressInWindow("Recover", "Return"));
        ASSERT_TRUE(waitForLog("recovery: restored")) << log();
        EXPECT_TRUE(log().contains("project: opened autosave.corvel")) << log();
        restoring.sendSignal(SIGKILL);
        EXPECT_EQ(restoring.waitForExit(corvel::test::kPatienceMs), 128 + SIGKILL);
    }
    EXPECT_EQ(autosave.loadFileAsString(), autosaved); // the restored state needs no new autosave

    // Discard (Escape): the autosave moves aside; a clean quit takes the sentinel with it.
    {
        corvel::test::CorvelRun declining;
        ASSERT_TRUE(declining.start());
        ASSERT_TRUE(waitForLog(offered, 2)) << log();
        ASSERT_TRUE(pressInWindow("Recover", "Escape"));
        ASSERT_TRUE(waitForLog("recovery: declined")) << log();
        declining.sendSignal(SIGTERM);
        EXPECT_EQ(declining.waitForExit(corvel::test::kPatienceMs), 0);
    }
    EXPECT_FALSE(autosave.exists());
    EXPECT_EQ(recovery.getChildFile("autosave-declined.corvel").loadFileAsString(), autosaved);
    EXPECT_FALSE(sentinel.exists());

    // After a clean quit nothing is offered.
    {
        corvel::test::CorvelRun clean;
        ASSERT_TRUE(clean.start());
        ASSERT_FALSE(windowGeometries().isEmpty());
        chooseFileExit(); // a box would hold the menu off
        EXPECT_EQ(clean.waitForExit(corvel::test::kPatienceMs), 0) << log();
    }
    unsetenv("CORVEL_AUTOSAVE_SECONDS");
    int offers = 0;
    for (const auto& line : juce::StringArray::fromLines(log()))
        offers += line.contains(offered) ? 1 : 0;
    EXPECT_EQ(offers, 2) << log();
}

TEST_F(CorvelProcess, TheSettingsHookOpensTheWindowAtItsPage)
{
    corvel::test::NoAudioDevices none;
    setenv("CORVEL_SETTINGS", "10", 1);
    corvel::test::CorvelRun app;
    const bool started = app.start();
    unsetenv("CORVEL_SETTINGS");
    ASSERT_TRUE(started);
    EXPECT_TRUE(waitForLog("settings: opened on SAMPLES")) << log();
    // As xwininfo lists it: from _NET_WM_NAME, in UTF-8 (WM_NAME alone lost the dash).
    const auto title = juce::String::fromUTF8("Corvel — settings");
    EXPECT_TRUE(corvel::test::waitUntil([&] { return ! mappedWindows(title).isEmpty(); }));
    app.sendSignal(SIGTERM);
    EXPECT_EQ(app.waitForExit(corvel::test::kPatienceMs), 0) << log();
}

TEST_F(CorvelProcess, ASecondCopyMayStart)
{
    corvel::test::NoAudioDevices none;
    juce::ChildProcess first, second;
    ASSERT_TRUE(start(first));
    ASSERT_FALSE(windowGeometries().isEmpty());
    setenv("CORVEL_WINDOW", "1280x720", 1);  // the second lies over the first, apart from its corner
    setenv("CORVEL_SECOND_INSTANCE", "", 1); // an empty value counts
    const bool secondStarted = second.start(juce::StringArray{ CORVEL_EXECUTABLE }, 0);
    unsetenv("CORVEL_SECOND_INSTANCE");
    ASSERT_TRUE(secondStarted);
    EXPECT_TRUE(waitForLog("---- Corvel ", 2));
    EXPECT_EQ(windowGeometries(2).size(), 2);

    chooseFileExit(80, 80);
    EXPECT_TRUE(second.waitForProcessToFinish(corvel::test::kPatienceMs));
    EXPECT_TRUE(first.isRunning());
    chooseFileExit(0, 0);
    EXPECT_TRUE(first.waitForProcessToFinish(corvel::test::kPatienceMs));
    EXPECT_EQ(first.getExitCode(), 0u);
    EXPECT_EQ(second.getExitCode(), 0u);
    EXPECT_TRUE(waitForLog(kLastLine, 2));
}

TEST_F(CorvelProcess, ACopyThatHandsOverLeavesTheRunningCopysLogTrue)
{
    corvel::test::NoAudioDevices none;
    corvel::test::CorvelRun first, second; // the second, with the same app-data folder, hands over
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(waitForLog("---- Corvel ")) << log();
    ASSERT_FALSE(windowGeometries().isEmpty());

    ASSERT_TRUE(second.start());
    EXPECT_EQ(second.waitForExit(corvel::test::kPatienceMs), 0);
    EXPECT_TRUE(first.isRunning());
    EXPECT_TRUE(log().contains(kHandedOver + "\n")) << log();
    EXPECT_FALSE(log().contains("quit: ")) << log();
    EXPECT_EQ(juce::StringArray::fromLines(log().trimEnd()).size(), 3) << log(); // no device, header, hand-over

    // The first one still quits in order when the session ends.
    first.sendSignal(SIGTERM);
    EXPECT_EQ(first.waitForExit(corvel::test::kPatienceMs), 0);
    EXPECT_TRUE(log().contains("quit: asked to by the system (SIGTERM)\n")) << log();
    EXPECT_TRUE(lastLine(log()).endsWith(kLastLine)) << log();
}

TEST_F(CorvelProcess, ACopyWithAnotherAppDataFolderRunsOnItsOwnAndAJobNeverHandsOver)
{
    // Another XDG_CONFIG_HOME stands for another musician: a copy of its own, beside this one.
    corvel::test::NoAudioDevices none;
    corvel::test::CorvelRun first, other;
    ASSERT_TRUE(first.start());
    ASSERT_TRUE(waitForLog("---- Corvel ")) << log();
    ASSERT_FALSE(windowGeometries().isEmpty());

    const auto otherBase = appData.home().getChildFile("other config");
    const auto otherLog = otherBase.getChildFile("Corvel/diagnostics.log");
    const juce::String ownBase = std::getenv("XDG_CONFIG_HOME");
    setenv("XDG_CONFIG_HOME", otherBase.getFullPathName().toRawUTF8(), 1);
    setenv("CORVEL_WINDOW", "1280x720", 1);
    const bool otherStarted = other.start();
    setenv("XDG_CONFIG_HOME", ownBase.toRawUTF8(), 1);
    unsetenv("CORVEL_WINDOW");
    ASSERT_TRUE(otherStarted);
    EXPECT_TRUE(corvel::test::waitUntil([&] { return otherLog.loadFileAsString().contains("---- Corvel "); }))
        << otherLog.loadFileAsString();
    EXPECT_EQ(windowGeometries(2).size(), 2);
    EXPECT_FALSE(log().contains(kHandedOver)) << log();

    // A dry run with the same folder as the running copy does its job all the same.
    setenv("CORVEL_AI_DRY", "1", 1);
    juce::ChildProcess dry;
    const bool dryStarted = dry.start(juce::StringArray{ CORVEL_EXECUTABLE }, juce::ChildProcess::wantStdOut);
    unsetenv("CORVEL_AI_DRY");
    ASSERT_TRUE(dryStarted);
    const auto said = dry.readAllProcessOutput();
    ASSERT_TRUE(dry.waitForProcessToFinish(corvel::test::kPatienceMs));
    EXPECT_EQ(dry.getExitCode(), 0u);
    EXPECT_TRUE(said.endsWith("\n===== done =====\n")) << said.getLastCharacters(300);
    EXPECT_FALSE(log().contains(kHandedOver)) << log();

    for (auto* app : { &first, &other })
    {
        app->sendSignal(SIGTERM);
        EXPECT_EQ(app->waitForExit(corvel::test::kPatienceMs), 0);
    }
    EXPECT_TRUE(lastLine(otherLog.loadFileAsString()).endsWith(kLastLine));
}

TEST_F(CorvelProcess, TheDryRunRoadOpensNoWindowAndQuitsWhenTheRunIsDone)
{
    corvel::test::NoAudioDevices none;
    unsetenv("DISPLAY"); // a window would need one
    setenv("CORVEL_AI_DRY", "1", 1);
    setenv("CORVEL_BUILD", "slow techno", 1);
    juce::ChildProcess app;
    ASSERT_TRUE(app.start(juce::StringArray{ CORVEL_EXECUTABLE }, juce::ChildProcess::wantStdOut));
    const auto said = app.readAllProcessOutput();
    unsetenv("CORVEL_AI_DRY");
    unsetenv("CORVEL_BUILD");
    ASSERT_TRUE(app.waitForProcessToFinish(corvel::test::kPatienceMs));
    EXPECT_EQ(app.getExitCode(), 0u);
    EXPECT_TRUE(said.startsWith(juce::String::fromUTF8("CORVEL_AI_DRY — the AI producer v2 against a fake model. "
                                                       "Brief: \"slow techno\".")))
        << said.substring(0, 300);
    EXPECT_TRUE(said.endsWith("\n===== done =====\n")) << said.getLastCharacters(300);
    EXPECT_TRUE(said.contains(" rows. No network call is made.\navoid repeating samples: "))
        << "standard output keeps line feeds";
}
TEST_F(CorvelProcess, ADryRunReportThatCannotBeWrittenSaysSoOnStandardErrorAndFails)
{
    corvel::test::NoAudioDevices none;
    unsetenv("DISPLAY");
    const auto folder = appData.home().getChildFile("a folder, not a report");
    ASSERT_TRUE(folder.createDirectory());
    setenv("CORVEL_AI_DRY", folder.getFullPathName().toRawUTF8(), 1);
    juce::ChildProcess app;
    const bool started = app.start(juce::StringArray{ "sh", "-c", "\"$0\" 2>&1 >/dev/null", CORVEL_EXECUTABLE },
                                   juce::ChildProcess::wantStdOut);
    unsetenv("CORVEL_AI_DRY");
    ASSERT_TRUE(started);
    const auto errors = app.readAllProcessOutput(); // standard error alone
    ASSERT_TRUE(app.waitForProcessToFinish(corvel::test::kPatienceMs));
    EXPECT_NE(app.getExitCode(), 0u);
    EXPECT_EQ(errors, "CORVEL_AI_DRY: cannot write the report " + folder.getFullPathName() + ": it is a folder\n");
    EXPECT_TRUE(folder.isDirectory());
}

TEST_F(CorvelProcess, ThePromptDumpPrintsWhatTheModelWouldBeToldAndQuits)
{
    corvel::test::NoAudioDevices none;
    unsetenv("DISPLAY"); // no window
    setenv("CORVEL_PROMPT_DUMP", "1", 1);
    juce::ChildProcess app;
    const bool started = app.start(juce::StringArray{ CORVEL_EXECUTABLE }, juce::ChildProcess::wantStdOut);
    unsetenv("CORVEL_PROMPT_DUMP");
    ASSERT_TRUE(started);
    const auto said = app.readAllProcessOutput();
    ASSERT_TRUE(app.waitForProcessToFinish(corvel::test::kPatienceMs));
    EXPECT_EQ(app.getExitCode(), 0u);
    EXPECT_TRUE(said.startsWith("===== wide digest =====\ninstruments available")) << said.substring(0, 300);
    EXPECT_TRUE(said.contains("===== tagger system prompt =====\n"));
    EXPECT_TRUE(said.endsWith("no audio files\n===== done =====\n")) << said.getLastCharacters(300);
}
} // namespace
