#pragma once
// A desktop session asks a program to quit with a signal: SIGTERM at log-out, SIGHUP when the
// terminal it was started from closes. Left at their defaults these kill the process at once,
// with a take half written and no word in the log. While a QuitSignals lives, each of them
// becomes one call on the message thread instead; the handler itself only writes the signal's
// number into a pipe that the message loop watches.

#include <juce_core/juce_core.h>

#include <functional>

namespace corvel::platform
{
class QuitSignals
{
public:
    /** Installs the handlers; `onQuit` gets the signal's number on the message thread. Only one
        may be active in a process: a second one stays inactive and changes nothing. */
    explicit QuitSignals(std::function<void(int signal)> onQuit);
    /** Puts back the handlers that were there before. Message thread. */
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    bool active() const { return readEnd >= 0; }

private:
    std::function<void(int)> onQuit;
    int readEnd = -1;

    void drain();
};

/** "SIGTERM", "SIGHUP", else "signal <n>". */
juce::String quitSignalName(int signal);
} // namespace corvel::platform
