#pragma once
// Shared by the benchmarks that start programs, Corvel itself as a musician starts it among them:
// an X server and a JACK dummy server of their own, the moment the program's window is mapped, a
// process spawned with its settings over the bench's environment and its output thrown away, and
// its end with SIGTERM (which Corvel takes as a quit in order), then SIGKILL.

#include <juce_core/juce_core.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace corvel::bench
{
using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/** An Xvfb of its own (black root, so an unpainted window reads as one colour), ended with the
    bench. */
class OwnDisplay
{
public:
    OwnDisplay()
    {
        if (! server.start(juce::StringArray{ "Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten",
                                              "tcp", "-br" },
                           juce::ChildProcess::wantStdOut))
            return;
        juce::String said;
        char text[16];
        while (! said.containsChar('\n'))
        {
            const int got = server.readProcessOutput(text, int(sizeof(text)));
            if (got <= 0)
                return;
            said += juce::String(text, size_t(got));
        }
        name = ":" + std::to_string(said.trim().getIntValue());
    }
    ~OwnDisplay()
    {
        const auto lock = juce::File("/tmp/.X" + juce::String(name.substr(1)) + "-lock");
        if (const int pid = lock.loadFileAsString().trim().getIntValue(); ! name.empty() && pid > 0)
            ::kill(pid_t(pid), SIGTERM);
        if (! server.waitForProcessToFinish(5000))
            server.kill();
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    /** Empty when no server could be started. */
    std::string name;

private:
    juce::ChildProcess server;
};

/** Watches an X server for the first top-level window that is mapped (no pop-up). Made before the
    program starts, so the map is not missed. */
class MapWatch
{
public:
    explicit MapWatch(const std::string& display) : x(XOpenDisplay(display.c_str()))
    {
        if (x == nullptr)
            return;
        XSetErrorHandler(ignoreErrors);
        XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
        XSync(x, False);
    }
    ~MapWatch()
    {
        if (x != nullptr)
            XCloseDisplay(x);
    }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool opened() const { return x != nullptr; }
    Display* display() const { return x; }

    /** Takes the events that came; true once the window is mapped. */
    bool poll()
    {
        while (x != nullptr && XPending(x) > 0)
        {
            XEvent event;
            XNextEvent(x, &event);
            // The program's only mapped window that is no pop-up: its title may follow the map.
            if (event.type == MapNotify && ! window && ! event.xmap.override_redirect)
                window = event.xmap.window;
        }
        return window.has_value();
    }

    /** Waits up to `us` microseconds for the X server to say something. */
    void wait(long us) const
    {
        if (x == nullptr)
            return;
        fd_set ready;
        FD_ZERO(&ready);
        FD_SET(ConnectionNumber(x), &ready);
        timeval limit{ 0, us };
        select(ConnectionNumber(x) + 1, &ready, nullptr, nullptr, &limit);
    }

    std::optional<Window> window;

private:
    Display* x = nullptr;

    static int ignoreErrors(Display*, XErrorEvent*)
    {
        return 0; // a window that went away between its event and our look at it
    }
};

/** The program a bench starts: its first argument, else the build's own; empty (said why) when
    there is none at that path. */
inline std::string programToStart(int argc, char** argv, const char* ownBuild)
{
    const std::string program = argc > 1 ? argv[1] : ownBuild;
    if (juce::File(program).existsAsFile())
        return program;
    std::printf("no program at %s\n", program.c_str());
    return {};
}

/** What every start is given: the display, its own app-data folders below `base`, no JACK
    server started on demand, no key store, and a 1400 x 900 window. */
inline std::vector<std::string> startSettings(const std::string& display, const juce::File& base)
{
    return {
        "DISPLAY=" + display,
        "XDG_CONFIG_HOME=" + base.getChildFile("config").getFullPathName().toStdString(),
        "XDG_DATA_HOME=" + base.getChildFile("data").getFullPathName().toStdString(),
        "JACK_NO_START_SERVER=1",
        "CORVEL_NO_KEYCHAIN=1",
        "CORVEL_WINDOW=1400x900",
    };
}

/** Starts `program` with `arguments`, the environment of this process and `settings`
    ("NAME=value") over it, its output thrown away; 0 when it could not start. */
inline pid_t spawnProgram(const std::string& program, std::vector<std::string> settings,
                          std::vector<std::string> arguments = {})
{
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry(*e);
        const auto name = entry.substr(0, entry.find('=') + 1);
        if (std::none_of(settings.begin(), settings.end(),
                         [&name](const std::string& s) { return s.rfind(name, 0) == 0; }))
            env.push_back(*e);
    }
    for (auto& s : settings)
        env.push_back(s.data());
    env.push_back(nullptr);

    arguments.insert(arguments.begin(), program);
    std::vector<char*> argv;
    for (auto& word : arguments)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const bool started = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), env.data()) == 0;
    posix_spawn_file_actions_destroy(&quiet);
    return started ? pid : 0;
}

/** Ends the program with SIGTERM, and with SIGKILL when it has not gone within 5 s. */
inline void endProgram(pid_t pid)
{
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        usleep(10000);
    if (waitpid(pid, &status, WNOHANG) == 0)
    {
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

/** A program started as spawnProgram starts it, ended when this goes. */
class Spawned
{
public:
    Spawned(const std::string& program, std::vector<std::string> settings, std::vector<std::string> arguments = {})
        : pid(spawnProgram(program, std::move(settings), std::move(arguments)))
    {
    }
    ~Spawned() { end(); }
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;

    /** 0 when it could not be started. */
    pid_t id() const { return pid; }
    bool running()
    {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) != 0)
            pid = 0; // ended, and now reaped
        return pid > 0;
    }
    void end()
    {
        if (pid > 0)
            endProgram(pid);
        pid = 0;
    }

private:
    pid_t pid = 0;
};

/** A JACK dummy server of its own (48 kHz, 256-frame periods, no real-time), so a program the
    bench starts shares its audio graph with nothing else; `name` stays empty without jackd. */
class OwnAudioServer
{
public:
    explicit OwnAudioServer(const std::string& wanted)
    {
        const auto jackd = juce::File("/usr/bin/jackd");
        if (! jackd.existsAsFile())
            return;
        server = std::make_unique<Spawned>(
            jackd.getFullPathName().toStdString(), std::vector<std::string>{},
            std::vector<std::string>{ "-n", wanted, "--no-realtime", "-d", "dummy", "-r", "48000", "-p", "256" });
        juce::ChildProcess wait;
        if (server->id() != 0
            && wait.start(juce::StringArray{ "jack_wait", "-w", "-t", "10", "-s", juce::String(wanted) }, 0)
            && wait.waitForProcessToFinish(15000) && wait.getExitCode() == 0)
        {
            name = wanted;
            juce::Thread::sleep(500); // answering is not yet taking clients on every machine
        }
    }

    std::string name;

private:
    std::unique_ptr<Spawned> server;
};
} // namespace corvel::bench
