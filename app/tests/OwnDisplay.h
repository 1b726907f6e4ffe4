#pragma once
// An Xvfb server of a test's own, so that parallel tests never click into each other's windows.

#include <juce_core/juce_core.h>

#include <csignal>
#include <cstdlib>

namespace corvel::test
{
/** An Xvfb server for the life of the object; DISPLAY points at it. Xvfb picks a free display
    itself (stale lock files of killed servers included) and says which; it is ended with
    SIGTERM so that it takes its lock file and socket with it. */
class OwnDisplay
{
public:
    explicit OwnDisplay(const juce::String& screen = "1920x1080")
    {
        if (! server.start(
                juce::StringArray{ "Xvfb", "-displayfd", "1", "-screen", "0", screen + "x24", "-nolisten", "tcp" },
                juce::ChildProcess::wantStdOut))
            return;
        // The number arrives once the server takes clients; an exit ends the read empty.
        juce::String said;
        char text[16];
        while (! said.containsChar('\n'))
        {
            const int got = server.readProcessOutput(text, (int) sizeof(text));
            if (got <= 0)
                return;
            said += juce::String(text, (size_t) got);
        }
        number = said.trim().getIntValue();
        setenv("DISPLAY", (":" + juce::String(number)).toRawUTF8(), 1);
        ready = true;
    }
    ~OwnDisplay()
    {
        const auto pid = juce::File("/tmp/.X" + juce::String(number) + "-lock").loadFileAsString().trim().getIntValue();
        if (ready && pid > 0)
            ::kill((pid_t) pid, SIGTERM);
        if (! server.waitForProcessToFinish(5000))
            server.kill();
    }
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    bool ready = false;

private:
    juce::ChildProcess server;
    int number = -1;
};
} // namespace corvel::test
