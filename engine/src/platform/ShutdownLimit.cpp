#include "corvel/platform/ShutdownLimit.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace corvel::platform::shutdown
{
namespace
{
// Never freed: the watcher may still be waiting while the process's own statics are destroyed
// at its ordinary end, and must find its state then.
struct State
{
    std::atomic<bool> armed{ false };
    std::atomic<const char*> step{ "ending the message loop" };
};

State& state()
{
    static State* const shared = new State;
    return *shared;
}

[[noreturn]] void endNow(int signal)
{
    if (signal > 0)
    {
        std::signal(signal, SIG_DFL);
        ::kill(::getpid(), signal);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ::_exit(128 + signal); // the signal was blocked everywhere: end anyway
    }
    ::_exit(1);
}

struct Watch
{
    int limitMs;
    int signal;
    std::function<void(const char*)> say;
};

struct Saying
{
    std::function<void(const char*)> say;
    const char* what;
    std::atomic<bool> done{ false };
};

/** A detached system thread: it needs no joining, and making one reports failure by its result
    rather than by an exception. */
bool startDetached(void* (*body)(void*), void* argument)
{
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, body, argument) != 0)
        return false;
    ::pthread_detach(thread);
    return true;
}

void* sayIt(void* argument)
{
    auto* saying = static_cast<Saying*>(argument);
    saying->say(saying->what);
    saying->done.store(true);
    return nullptr; // the Saying is left: the watcher may have stopped waiting for it
}

void* watch(void* argument)
{
    const std::unique_ptr<Watch> job(static_cast<Watch*>(argument));
    std::this_thread::sleep_for(std::chrono::milliseconds(job->limitMs));
    if (job->say)
    {
        auto* saying = new Saying{ job->say, state().step.load() };
        if (startDetached(sayIt, saying))
            for (int i = 0; i < 50 && ! saying->done.load(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    endNow(job->signal);
}
} // namespace

void arm(int limitMs, int signal, std::function<void(const char*)> beforeEnd)
{
    if (state().armed.exchange(true))
        return;
    // Nothing waits for the watcher: an orderly end of the process ends it too.
    auto* job = new Watch{ limitMs, signal, std::move(beforeEnd) };
    if (! startDetached(watch, job))
    {
        delete job;
        state().armed.store(false);
    }
}

void step(const char* what) { state().step.store(what); }
} // namespace corvel::platform::shutdown
