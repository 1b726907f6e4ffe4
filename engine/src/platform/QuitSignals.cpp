#include "corvel/platform/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>

namespace corvel::platform
{
namespace
{
constexpr int kQuitSignals[] = { SIGTERM, SIGHUP };
struct sigaction previousActions[std::size(kQuitSignals)];

// One pipe for the whole process, never closed: a handler still running on another thread
// while the handlers are put back never writes into a closed (or reused) descriptor.
std::atomic<int> pipeWriteEnd{ -1 };
int pipeReadEnd = -1;
std::atomic<bool> installed{ false };
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads it");

void onSignal(int signal)
{
    const int savedErrno = errno;
    const int fd = pipeWriteEnd.load(std::memory_order_relaxed);
    if (fd >= 0)
    {
        const auto byte = (unsigned char) signal;
        // A full pipe already holds more requests than anyone needs.
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = savedErrno;
}

bool openPipe()
{
    if (pipeReadEnd >= 0)
        return true;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    pipeReadEnd = ends[0];
    pipeWriteEnd.store(ends[1]);
    return true;
}

/** Empties the pipe; calls `each` with every signal number read. */
template <typename Each>
void readPipe(Each each)
{
    unsigned char bytes[64];
    for (;;)
    {
        const auto got = ::read(pipeReadEnd, bytes, sizeof(bytes));
        if (got <= 0)
            return;
        for (ssize_t i = 0; i < got; ++i)
            each((int) bytes[i]);
    }
}
} // namespace

QuitSignals::QuitSignals(std::function<void(int)> callback) : onQuit(std::move(callback))
{
    // Without a message loop nobody would read the pipe, and a signal would be swallowed.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;
    bool expected = false;
    if (! installed.compare_exchange_strong(expected, true))
        return;
    if (! openPipe())
    {
        installed.store(false);
        return;
    }
    readPipe([](int) {}); // what came after an earlier instance went is not meant for this one
    readEnd = pipeReadEnd;
    juce::LinuxEventLoop::registerFdCallback(readEnd, [this](int) { drain(); });

    for (size_t i = 0; i < std::size(kQuitSignals); ++i)
    {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART; // other threads' reads and waits go on undisturbed
        sigaction(kQuitSignals[i], &action, &previousActions[i]);
    }
}

QuitSignals::~QuitSignals()
{
    if (! active())
        return;
    for (size_t i = 0; i < std::size(kQuitSignals); ++i)
        sigaction(kQuitSignals[i], &previousActions[i], nullptr);
    juce::LinuxEventLoop::unregisterFdCallback(readEnd);
    installed.store(false);
}

void QuitSignals::drain()
{
    readPipe([this](int signal) {
        if (onQuit)
            onQuit(signal);
    });
}

juce::String quitSignalName(int signal)
{
    switch (signal)
    {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal " + juce::String(signal);
    }
}
} // namespace corvel::platform
