#pragma once
// A desktop session asks a program to quit with a signal: SIGTERM at log-out, SIGHUP when the
// terminal it was started from closes. Left at their defaults these kill the process at once,
// with a take half written and no word in the log. While a QuitSignals lives, each of them
// becomes one call on the message thread instead; the handler itself only writes the signal's
// number into a pipe that the message loop watches.
//
// A message thread that is busy (or stuck) cannot read the pipe, and the session's request would
// go unanswered for good. So a watchdog thread waits for each request to be answered; when the
// message thread has not taken it up within the grace period, the process ends as the signal's
// default would have ended it.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <thread>

namespace corvel::platform
{
class QuitSignals
{
public:
    static constexpr int kGraceMs = 5000;

    /** Installs the handlers; `onQuit` gets the signal's number on the message thread. Only one
        may be active in a process: a second one stays inactive and changes nothing. When a
        request is not taken up within `graceMs`, `beforeForcedEnd` (on the watchdog's own thread,
        given a moment at most) may say so before the process ends. */
    explicit QuitSignals(std::function<void(int signal)> onQuit, std::function<void(int signal)> beforeForcedEnd = {},
                         int graceMs = kGraceMs);
    /** Puts back the handlers that were there before. Message thread. */
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    bool active() const { return readEnd >= 0; }

private:
    std::function<void(int)> onQuit;
    std::function<void(int)> beforeForcedEnd;
    int graceMs;
    int readEnd = -1;
    std::thread watchdog;

    void drain();
    void watch();
};

/** "SIGTERM", "SIGHUP", else "signal <n>". */
juce::String quitSignalName(int signal);
} // namespace corvel::platform
