#include "FakeModelServer.h"
#include "TempAppData.h"
#include "WaitUntil.h"
#include "corvel/ai/ModelCall.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

using namespace corvel::ui;
using corvel::test::FakeModelServer;
using corvel::test::RecordedRequest;
using corvel::test::ScriptedReply;

namespace
{
const juce::String kKey = "sk-ant-api03-StressKey0123456789abcdefghij";
constexpr int kCalls = 16;

class ConcurrentCalls : public ::testing::Test
{
protected:
    void pointAt(const FakeModelServer& server) { ASSERT_TRUE(hooks.pointAt(server.baseAddress())); }

    corvel::test::TempAppData dir;
    juce::File dumpFile = dir.home().getChildFile("exchange.dump");
    corvel::test::ModelCallHooks hooks{ dumpFile };
};
} // namespace

TEST_F(ConcurrentCalls, DumpBlocksStayWholeAndCallsRunSideBySide)
{
    // No answer goes out before a second call is in: calls that waited for each other would
    // show as one at a time, however the machine schedules the threads.
    std::atomic<int> arrived{ 0 };
    FakeModelServer server([&arrived](const RecordedRequest& r, int) {
        ++arrived;
        corvel::test::waitUntil([&arrived] { return arrived.load() >= 2; });
        // Echo the call's number, taken from its system text, back as the model's answer.
        const auto n = juce::JSON::parse(r.body)["system"].toString().fromLastOccurrenceOf(" ", false, false);
        ScriptedReply reply;
        reply.delayMs = 150;
        reply.body = R"({"content":[{"type":"text","text":"reply )" + n + "\"}]}";
        return reply;
    });
    pointAt(server);

    std::vector<std::thread> threads;
    std::atomic<int> succeeded{ 0 };
    for (int i = 0; i < kCalls; ++i)
        threads.emplace_back([i, &succeeded] {
            juce::String reply, error;
            AiCallResult result;
            const auto user = "line one\nline two of call " + juce::String(i);
            if (callModel(AiProvider::anthropic, kKey, "claude-haiku-4-5", "system " + juce::String(i), user, reply,
                          error, result, nullptr)
                && reply == "reply " + juce::String(i))
                ++succeeded;
        });
    for (auto& t : threads)
        t.join();

    EXPECT_EQ(succeeded.load(), kCalls);
    EXPECT_GT(server.mostAtOnce(), 1) << "calls must not wait for each other";

    const auto whole = dumpFile.loadFileAsString();
    std::set<int> seen;
    int from = 0;
    for (int i = 0; i < kCalls; ++i)
    {
        const auto start = whole.indexOf(from, "\r\n===== Claude =====\r\n");
        ASSERT_EQ(start, from) << "blocks follow each other with nothing between them";
        auto next = whole.indexOf(start + 1, "\r\n===== Claude =====\r\n");
        if (next < 0)
            next = whole.length();
        const auto block = whole.substring(start, next);
        const int n = block.fromFirstOccurrenceOf("--- SYSTEM ---\r\nsystem ", false, false).getIntValue();
        const auto expected = "\r\n===== Claude =====\r\n--- SYSTEM ---\r\nsystem " + juce::String(n)
                              + "\r\n--- USER ---\r\nline one\r\nline two of call " + juce::String(n)
                              + "\r\n--- REPLY ---\r\nreply " + juce::String(n) + "\r\n";
        EXPECT_EQ(block, expected);
        seen.insert(n);
        from = next;
    }
    EXPECT_EQ(from, whole.length());
    EXPECT_EQ((int) seen.size(), kCalls);
}

TEST_F(ConcurrentCalls, OneCancelEndsEveryCallInFlight)
{
    FakeModelServer server([](const RecordedRequest&, int) {
        ScriptedReply reply;
        reply.silent = true;
        return reply;
    });
    pointAt(server);

    AiCancel token;
    std::atomic<int> cancelled{ 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < kCalls; ++i)
        threads.emplace_back([&] {
            juce::String reply, error;
            AiCallResult result;
            if (! callModel(AiProvider::anthropic, kKey, "", "S", "U", reply, error, result, &token)
                && result.cancelled)
                ++cancelled;
        });
    EXPECT_TRUE(corvel::test::waitUntil([&] { return server.requests().size() == (size_t) kCalls; }));
    token.cancel();
    for (auto& t : threads)
        t.join();

    EXPECT_EQ(cancelled.load(), kCalls);
    // Each call hung up at the cancel; none waited for the server to give up on it.
    EXPECT_TRUE(corvel::test::waitUntil([&] { return server.hangUps() == kCalls; })) << server.hangUps();
    EXPECT_FALSE(dumpFile.exists());
}
