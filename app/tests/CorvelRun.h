#pragma once
// The real Corvel executable started through a small shell that tells its process id and, once
// it ends, its exit status: juce::ChildProcess reports 0 for a child that a signal killed, and
// the process tests must tell an orderly quit from a death.

#include "TempFolder.h"
#include "WaitUntil.h"

#include <juce_core/juce_core.h>

#include <csignal>

namespace corvel::test
{
class CorvelRun
{
public:
    CorvelRun() : folder(makeTempFolder("corvel-run")) {}
    ~CorvelRun()
    {
        if (shell.isRunning())
        {
            sendSignal(SIGKILL);
            shell.waitForProcessToFinish(5000);
        }
        folder.deleteRecursively();
    }
    CorvelRun(const CorvelRun&) = delete;
    CorvelRun& operator=(const CorvelRun&) = delete;

    /** Starts Corvel with the current environment; false when it could not be started. */
    bool start()
    {
        if (! shell.start(juce::StringArray{ "sh", "-c", "\"$0\" & echo $! > \"$1\"; wait $!; echo $? > \"$2\"",
                                             CORVEL_EXECUTABLE, pidFile().getFullPathName(),
                                             statusFile().getFullPathName() },
                          0))
            return false;
        waitUntil([this] { return (pid = pidFile().loadFileAsString().trim().getIntValue()) > 0; });
        return pid > 0;
    }

    void sendSignal(int signal) const
    {
        if (pid > 0)
            ::kill((pid_t) pid, signal);
    }

    bool isRunning() { return shell.isRunning(); }

    /** Corvel's exit status once it has ended (128 + n when signal n ended it); -1 when it is
        still running after `ms`, or its status could not be read. */
    int waitForExit(int ms)
    {
        if (! shell.waitForProcessToFinish(ms))
            return -1;
        const auto text = statusFile().loadFileAsString().trim();
        return text.containsOnly("0123456789") && text.isNotEmpty() ? text.getIntValue() : -1;
    }

private:
    juce::File folder;
    juce::ChildProcess shell;
    int pid = 0;

    juce::File pidFile() const { return folder.getChildFile("corvel.pid"); }
    juce::File statusFile() const { return folder.getChildFile("corvel.status"); }
};
} // namespace corvel::test
