#pragma once
// Shared by the benchmarks that start programs: an X server and a JACK dummy server of their own,
// and a program started with some environment variables set over the bench's own, its output
// thrown away, ended with SIGTERM (then SIGKILL) when it goes.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <memory>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace corvel::bench
{
/** An Xvfb of its own (black root, so an unpainted window reads as one colour), ended with the
    bench; `name` stays empty when none could be started. */
class OwnDisplay
{
public:
    OwnDisplay()
    {
        if (! server.start(juce::StringArray { "Xvfb", "-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten",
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

    std::string name;

private:
    juce::ChildProcess server;
};

/** A program started with `settings` ("NAME=value") over the bench's environment. */
class Spawned
{
public:
    Spawned(const std::string& program, const std::vector<std::string>& settings,
            const std::vector<std::string>& arguments = {})
    {
        std::vector<std::string> own = settings;
        std::vector<char*> env;
        for (char** e = environ; *e != nullptr; ++e)
        {
            const std::string entry(*e);
            const auto key = entry.substr(0, entry.find('=') + 1);
            if (std::none_of(own.begin(), own.end(), [&key](const std::string& s) { return s.rfind(key, 0) == 0; }))
                env.push_back(*e);
        }
        for (auto& s : own)
            env.push_back(s.data());
        env.push_back(nullptr);

        std::vector<std::string> words { program };
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv.data(), env.data()) != 0)
            pid = 0;
        posix_spawn_file_actions_destroy(&quiet);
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

    /** SIGTERM, and SIGKILL when it has not ended within five seconds. */
    void end()
    {
        if (pid <= 0)
            return;
        ::kill(pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            usleep(10000);
        if (waitpid(pid, &status, WNOHANG) == 0)
        {
            ::kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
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
        server = std::make_unique<Spawned>(jackd.getFullPathName().toStdString(), std::vector<std::string> {},
                                           std::vector<std::string> { "-n", wanted, "--no-realtime", "-d", "dummy",
                                                                      "-r", "48000", "-p", "256" });
        juce::ChildProcess wait;
        if (server->id() != 0
            && wait.start(juce::StringArray { "jack_wait", "-w", "-t", "10", "-s", juce::String(wanted) }, 0)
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
