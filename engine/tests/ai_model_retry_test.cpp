// The retry policy of the producer's calls, driven by scripted attempts and a fake sleep.
#include "corvel/ai/AiProducer.h"
#include "corvel/ai/ModelRetry.h"

#include <gtest/gtest.h>

using namespace corvel::ui;

namespace
{
struct Attempt
{
    int status = 0; // 200 is a success
    int retryAfterMs = 0;
    bool timedOut = false;
    bool keyRejected = false;
    bool noCredit = false;
};

const Attempt ok{ 200 };
const Attempt refused{ 0 }; // no answer at all: a connection failure
const Attempt busy{ 500 };
Attempt limited(int retryAfterMs = 0) { return { 429, retryAfterMs }; }

struct Calls
{
    int attempts = 0;
    std::vector<int> waits;
    bool result = false;
    juce::String error;
};

Calls runScript(const std::vector<Attempt>& script, int cancelAtWait = -1)
{
    Calls run;
    std::atomic<bool> cancelled{ false };
    const ModelAttempt attempt = [&](juce::String& reply, juce::String& error, AiCallResult& result) {
        const Attempt& a = script.at(size_t(run.attempts++));
        if (a.status == 200)
        {
            reply = "fine";
            return true;
        }
        result.status = a.status;
        result.retryAfterMs = a.retryAfterMs;
        result.timedOut = a.timedOut;
        result.keyRejected = a.keyRejected;
        result.noCredit = a.noCredit;
        error = "attempt " + juce::String(run.attempts) + " failed";
        return false;
    };
    const RetryWait wait = [&](int ms) {
        run.waits.push_back(ms);
        if (int(run.waits.size()) == cancelAtWait)
            cancelled = true;
        return true;
    };
    juce::String reply;
    run.result = callWithRetries(attempt, wait, cancelled, reply, run.error);
    return run;
}
} // namespace

TEST(ModelRetry, AttemptSequencesFollowThePolicy)
{
    struct Case
    {
        const char* what;
        std::vector<Attempt> script;
        int attempts;
        std::vector<int> waits;
        bool result;
    };
    const Case cases[] = {
        { "success at once", { ok }, 1, {}, true },
        { "connection failure then success", { refused, ok }, 2, { 700 }, true },
        { "two connection failures", { refused, refused }, 2, { 700 }, false },
        { "server error, then 429, then success", { busy, limited(5000), ok }, 3, { 700, 5000 }, true },
        { "429 without Retry-After", { limited(), ok }, 2, { 4000 }, true },
        { "429 asking 1 s is held to 2 s", { limited(1000), ok }, 2, { 2000 }, true },
        { "429 asking 60 s is held to 20 s", { limited(60000), busy }, 2, { 20000 }, false },
        { "three 429s end after the third", { limited(), limited(3000), limited() }, 3, { 4000, 3000 }, false },
        { "a time-out ends the attempts", { { 0, 0, true } }, 1, {}, false },
        { "a refused key ends the attempts", { { 401, 0, false, true } }, 1, {}, false },
        { "no credit ends the attempts", { { 402, 0, false, false, true } }, 1, {}, false },
        { "a time-out after a 429", { limited(), { 0, 0, true } }, 2, { 4000 }, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Calls run = runScript(c.script);
        EXPECT_EQ(run.attempts, c.attempts);
        EXPECT_EQ(run.waits, c.waits);
        EXPECT_EQ(run.result, c.result);
        if (! c.result)
        {
            EXPECT_EQ(run.error, "attempt " + juce::String(c.attempts) + " failed") << "the last attempt's own text";
        }
    }
}

TEST(ModelRetry, CancelDuringAWaitEndsTheCall)
{
    const Calls run = runScript({ limited(), ok }, 1);
    EXPECT_EQ(run.attempts, 1);
    EXPECT_FALSE(run.result);
}

TEST(ModelRetry, AFakeModelGetsExactlyOneCallWithTheSameTexts)
{
    for (const bool answers : { true, false })
    {
        AiProducer producer;
        int calls = 0;
        producer.fakeModel = [&](const juce::String& label, const juce::String& system, const juce::String& user,
                                 juce::String& reply, juce::String& error) {
            ++calls;
            EXPECT_EQ(label, "writer:bass wave 2");
            EXPECT_EQ(system, "S");
            EXPECT_EQ(user, "U");
            (answers ? reply : error) = "from the fake";
            return answers;
        };
        producer.retryWait = [](int) {
            ADD_FAILURE() << "a fake model is never retried";
            return true;
        };
        juce::String reply, error;
        EXPECT_EQ(producer.callModelWithRetry("writer:bass wave 2", "S", "U", reply, error), answers);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(answers ? reply : error, "from the fake");
    }
}
