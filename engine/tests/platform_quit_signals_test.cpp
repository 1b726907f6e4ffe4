// The session's quit signals reach the message thread as calls, and the handlers that were
// there before come back afterwards.

#include "WaitUntil.h"

#include "corvel/platform/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using corvel::platform::QuitSignals;

int previousCalls = 0;
void previousHandler(int) { ++previousCalls; }

TEST(QuitSignals, EachSignalBecomesOneCallOnTheMessageThread)
{
    std::vector<int> seen;
    bool onMessageThread = true;
    {
        QuitSignals signals([&](int signal) {
            seen.push_back(signal);
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        });
        ASSERT_TRUE(signals.active());
        QuitSignals another([](int) { ADD_FAILURE() << "a second instance got a call"; });
        EXPECT_FALSE(another.active());

        std::raise(SIGTERM);
        std::raise(SIGHUP);
        EXPECT_TRUE(seen.empty()); // the handler itself does nothing but write to the pipe
        corvel::test::pumpUntil([&] { return seen.size() >= 2; });
        EXPECT_EQ(seen, (std::vector<int>{ SIGTERM, SIGHUP }));
        EXPECT_TRUE(onMessageThread);
    }
    EXPECT_EQ(corvel::platform::quitSignalName(SIGTERM), "SIGTERM");
    EXPECT_EQ(corvel::platform::quitSignalName(SIGHUP), "SIGHUP");
}

TEST(QuitSignals, TheEarlierHandlersComeBackAndNothingStaleReachesTheNextOne)
{
    std::signal(SIGHUP, previousHandler);
    {
        QuitSignals first([](int) {});
        ASSERT_TRUE(first.active());
        std::raise(SIGHUP); // left unread in the pipe when `first` goes
    }
    std::raise(SIGHUP);
    EXPECT_EQ(previousCalls, 1);

    {
        int calls = 0;
        QuitSignals next([&](int) { ++calls; });
        ASSERT_TRUE(next.active());
        // A signal of its own comes through alone: the pipe is read whole, and nothing of the
        // earlier one's is left in it.
        std::raise(SIGHUP);
        ASSERT_TRUE(corvel::test::pumpUntil([&] { return calls > 0; }));
        EXPECT_EQ(calls, 1);
    }
    std::signal(SIGHUP, SIG_DFL);
}

TEST(QuitSignals, ABusyMessageThreadStillEndsWhenTheGraceRunsOut)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The message thread is held (as a blocking read once held it) and never reads the pipe.
    EXPECT_EXIT(
        {
            QuitSignals signals([](int) {}, [](int signal) { std::fprintf(stderr, "unanswered %d\n", signal); }, 200);
            std::raise(SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(10));
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "unanswered 15");

    // Taken up in time, the request is the message thread's to answer and nothing else happens,
    // however long after the grace. The grace is ample for a busy machine's message loop.
    constexpr int kGraceMs = 1000;
    int calls = 0;
    {
        QuitSignals signals([&](int) { ++calls; }, [](int) { ADD_FAILURE() << "ended a program that answered"; },
                            kGraceMs);
        const auto raised = juce::Time::getMillisecondCounterHiRes();
        std::raise(SIGTERM);
        ASSERT_TRUE(corvel::test::pumpUntil([&] { return calls > 0; }));
        corvel::test::waitUntil([&] { return juce::Time::getMillisecondCounterHiRes() - raised > 2 * kGraceMs; });
    }
    EXPECT_EQ(calls, 1);
}
} // namespace
