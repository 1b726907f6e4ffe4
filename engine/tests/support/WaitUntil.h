#pragma once
// Waiting for what another thread, a child process or the message loop brings about. A test
// waits for the state it checks, never for a stretch of time: on a busy machine any thread may
// run late, and threads take their turns in any order. The limit only turns a fault into a
// failure instead of a hang, so it lies far beyond anything a loaded machine needs.

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

namespace corvel::test
{
/** How long a test waits for a state before it calls the state missing. */
inline constexpr int kPatienceMs = 30000;

/** Polls `ready` on this thread, without running the message loop, until it holds or `ms`
    have passed; returns ready(). */
inline bool waitUntil(const std::function<bool()>& ready, int ms = kPatienceMs)
{
    const auto until = juce::Time::getMillisecondCounterHiRes() + ms;
    while (! ready())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= until)
            return ready();
        juce::Thread::sleep(2);
    }
    return true;
}

/** Runs the message loop until `done` holds or `ms` have passed; returns done(). */
inline bool pumpUntil(const std::function<bool()>& done, int ms = kPatienceMs)
{
    const auto until = juce::Time::getMillisecondCounterHiRes() + ms;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= until)
            return done();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

/** Runs the message loop until everything posted to it before this call has been delivered
    (the loop delivers posts in order), so a test can tell that something was not posted. */
inline bool drainMessages(int ms = kPatienceMs)
{
    const auto delivered = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([delivered] { delivered->store(true); });
    return pumpUntil([&delivered] { return delivered->load(); }, ms);
}
} // namespace corvel::test
