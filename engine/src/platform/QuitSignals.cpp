#include "corvel/platform/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <semaphore.h>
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

// What the watchdog sees: requests made by the handler, requests the message thread took up.
sem_t requests;
bool requestsReady = false;
std::atomic<unsigned> asked{ 0 };
std::atomic<unsigned> answered{ 0 };
std::atomic<int> lastSignal{ 0 };
std::atomic<bool> stopWatching{ false };
static_assert(std::atomic<unsigned>::is_always_lock_free, "the signal handler counts with it");

void onSignal(int signal)
{
    const int savedErrno = errno;
    lastSignal.store(signal);
    asked.fetch_add(1);
    const int fd = pipeWriteEnd.load(std::memory_order_relaxed);
    if (fd >= 0)
    {
        const auto byte = (unsigned char) signal;
        // A full pipe already holds more requests than anyone needs.
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    if (requestsReady)
        sem_post(&requests);
    errno = savedErrno;
}

bool stillUnanswered(unsigned wanted) { return int(answered.load() - wanted) < 0; }

bool openPipe()
{
    if (pipeReadEnd >= 0)
        return true;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    requestsReady = sem_init(&requests, 0, 0) == 0;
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

QuitSignals::QuitSignals(std::function<void(int)> callback, std::function<void(int)> beforeEnd, int grace)
    : onQuit(std::move(callback)), beforeForcedEnd(std::move(beforeEnd)), graceMs(grace)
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
    if (requestsReady)
    {
        while (sem_trywait(&requests) == 0)
        {
        }
        answered.store(asked.load());
        stopWatching.store(false);
        watchdog = std::thread([this] { watch(); });
    }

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
    if (watchdog.joinable())
    {
        stopWatching.store(true);
        sem_post(&requests);
        watchdog.join();
    }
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
    answered.store(asked.load());
}

void QuitSignals::watch()
{
    for (;;)
    {
        while (sem_wait(&requests) != 0 && errno == EINTR)
        {
        }
        if (stopWatching.load())
            return;
        const unsigned wanted = asked.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
        while (stillUnanswered(wanted) && ! stopWatching.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (stopWatching.load())
            return;
        // Taken up: the program is on its way out in order, and a later request waits its turn.
        if (! stillUnanswered(wanted))
            return;

        const int signal = lastSignal.load();
        if (beforeForcedEnd)
        {
            // On a thread of its own: whatever holds the message thread may hold what it needs.
            auto said = std::make_shared<std::atomic<bool>>(false);
            std::thread([say = beforeForcedEnd, said, signal] {
                say(signal);
                said->store(true);
            }).detach();
            for (int i = 0; i < 50 && ! said->load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::signal(signal, SIG_DFL);
        ::kill(::getpid(), signal);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ::_exit(128 + signal); // the signal was blocked everywhere: end anyway
    }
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
