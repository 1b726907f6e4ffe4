#include "FakeModelServer.h"
#include "TempAppData.h"
#include "WaitUntil.h"
#include "corvel/ai/ModelCall.h"
#include "corvel/io/Diagnostics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace corvel::ui;
using corvel::test::FakeModelServer;
using corvel::test::RecordedRequest;
using corvel::test::ScriptedReply;

namespace
{
const juce::String kOpenAIKey = "sk-proj-Q7wErTyUiOpAsDfGhJkLzXcVbNm1234567890";
const juce::String kClaudeKey = "sk-ant-api03-MnBvCxZlKjHgFdSaPoIuYtReWq0987654321";
const juce::String kGeminiKey = "AIzaSyB9x8C7v6B5n4M3q2W1e0RtYuIoPaSdF";

juce::String keyFor(AiProvider p)
{
    return p == AiProvider::openAI ? kOpenAIKey : p == AiProvider::anthropic ? kClaudeKey : kGeminiKey;
}

juce::String dash() { return juce::String::fromUTF8(" — "); }

/** The success answer of each provider around `text`. */
juce::String successBody(AiProvider p, const juce::String& text)
{
    const auto quoted = juce::JSON::toString(text);
    if (p == AiProvider::openAI)
        return R"({"id":"x","choices":[{"index":0,"message":{"role":"assistant","content":)" + quoted + "}}]}";
    if (p == AiProvider::anthropic)
        return R"({"content":[{"type":"thinking","thinking":"..."},{"type":"text","text":)" + quoted + "}]}";
    return R"({"candidates":[{"content":{"role":"model","parts":[{"text":)" + quoted + "}]}}]}";
}

ScriptedReply answer(int status, const juce::String& body, juce::StringArray headers = {})
{
    ScriptedReply r;
    r.status = status;
    r.body = body;
    r.headers = std::move(headers);
    return r;
}

/** The request's headers without those curl adds by itself. */
juce::StringArray ownHeaders(const RecordedRequest& r)
{
    juce::StringArray out;
    for (const auto& h : r.headers)
    {
        const auto name = h.upToFirstOccurrenceOf(":", false, false).toLowerCase();
        if (name != "host" && name != "user-agent" && name != "accept" && name != "content-length" && name != "expect")
            out.add(h);
    }
    return out;
}

class ModelCall : public ::testing::Test
{
protected:
    void pointAt(const juce::String& base) { ASSERT_TRUE(hooks.pointAt(base)); }

    /** A server whose script gives the replies in turn (the last one again when they run out). */
    std::unique_ptr<FakeModelServer> serve(std::vector<ScriptedReply> replies)
    {
        auto server = std::make_unique<FakeModelServer>([replies](const RecordedRequest&, int i) {
            return replies[(size_t) std::min(i, (int) replies.size() - 1)];
        });
        pointAt(server->baseAddress());
        return server;
    }

    juce::String log() const { return corvel::diagnostics::readAll(); }
    juce::String dump() const { return dumpFile.loadFileAsString(); }

    corvel::test::TempAppData dir;
    juce::File dumpFile = dir.home().getChildFile("exchange.dump");
    corvel::test::ModelCallHooks hooks{ dumpFile };
    juce::String reply, error;
    AiCallResult result;
};
} // namespace

TEST_F(ModelCall, EachProviderGetsItsRequestAndItsTextComesBackWithoutTheFence)
{
    struct Case
    {
        AiProvider provider;
        const char* model;
        const char* path;
        juce::StringArray headers;
        bool lowThinking;
    };
    // clang-format off
    const Case cases[] = {
        { AiProvider::openAI, "gpt-5-mini", "/v1/chat/completions",
          { "Content-Type: application/json", "Authorization: Bearer " + kOpenAIKey }, true },
        { AiProvider::anthropic, " claude-opus-5 ", "/v1/messages",
          { "Content-Type: application/json", "x-api-key: " + kClaudeKey, "anthropic-version: 2023-06-01" }, false },
        { AiProvider::gemini, "gemini-3.6-flash", "/v1beta/models/gemini-3.6-flash:generateContent",
          { "Content-Type: application/json", "x-goog-api-key: " + kGeminiKey }, true },
    };
    // clang-format on
    const auto system = juce::String::fromUTF8("You tag samples. \"Quotes\" and café.");
    const auto user = juce::String("Tag these:\n") + juce::String::repeatedString("kick_01.wav ", 200);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(providerName(c.provider));
        dumpFile.deleteFile();
        const auto server = serve({ answer(200, successBody(c.provider, "```json\n{\"files\":[]}\n```")) });
        error = "left alone";
        ASSERT_TRUE(callModel(c.provider, "  " + keyFor(c.provider) + "\n", c.model, system, user, reply, error, result,
                              nullptr));
        EXPECT_EQ(reply, "{\"files\":[]}");
        EXPECT_EQ(result.replyChars, 12);
        EXPECT_EQ(result.status, 200);
        EXPECT_EQ(error, "left alone");

        const auto seen = server->requests();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, "POST");
        EXPECT_EQ(seen[0].path, c.path);
        EXPECT_EQ(ownHeaders(seen[0]), c.headers);
        const auto model = juce::String(c.model).trim();
        EXPECT_EQ(seen[0].body, buildRequest(c.provider, keyFor(c.provider), model, system, user, c.lowThinking).body);

        const auto label = juce::String(providerName(c.provider)) + " " + model;
        const auto okLine = log()
                                .fromLastOccurrenceOf(label + ": ok, 12 chars in ", false, false)
                                .upToFirstOccurrenceOf("\n", false, false);
        EXPECT_TRUE(okLine.endsWith(c.lowThinking ? " ms (low thinking)" : " ms")) << log();
        EXPECT_EQ(dump(), "\r\n===== " + juce::String(providerName(c.provider)) + " =====\r\n--- SYSTEM ---\r\n"
                              + system + "\r\n--- USER ---\r\n" + user.replace("\n", "\r\n")
                              + "\r\n--- REPLY ---\r\n{\"files\":[]}\r\n");
    }
}

TEST_F(ModelCall, FailedAnswersAreExplainedAndClassified)
{
    const juce::String serverFault
        = R"({"type":"error","error":{"type":"api_error","message":"Internal server error. Please retry."}})";
    struct Case
    {
        const char* what;
        AiProvider provider;
        const char* model;
        std::vector<ScriptedReply> replies;
        bool ok;
        size_t requests;
        int status;
        int retryAfterMs;
        bool keyRejected, noCredit;
        juce::String errorStart; // the whole error when `exact`
        bool exact;
    };
    // clang-format off
    const Case cases[] = {
        { "refused low thinking, sent again without it", AiProvider::openAI, "gpt-5-mini",
          { answer(400, R"({"error":{"message":"Unsupported parameter: 'reasoning_effort'"}})"),
            answer(200, successBody(AiProvider::openAI, "{}")) },
          true, 2, 200, 0, false, false, "", true },
        { "the same 400 without low thinking is final", AiProvider::openAI, "gpt-4.1",
          { answer(400, R"({"error":{"message":"Unsupported parameter: 'reasoning_effort'"}})") },
          false, 1, 400, 0, false, false, "OpenAI: HTTP 400" + dash(), false },
        { "rate limit with a whole number of seconds", AiProvider::openAI, "gpt-4.1",
          { answer(429, "{}", { "retry-after: 7" }) }, false, 1, 429, 7000, false, false,
          "OpenAI is rate-limiting this key", false },
        { "a fraction is no number", AiProvider::openAI, "gpt-4.1", { answer(429, "{}", { "Retry-After: 1.5" }) },
          false, 1, 429, 0, false, false, "OpenAI is rate-limiting", false },
        { "a date is no number", AiProvider::openAI, "gpt-4.1",
          { answer(429, "{}", { "RETRY-AFTER: Wed, 21 Oct 2026 07:28:00 GMT" }) }, false, 1, 429, 0, false, false,
          "OpenAI is rate-limiting", false },
        { "no credit is not a rate limit", AiProvider::openAI, "gpt-4.1",
          { answer(429, R"({"error":{"code":"insufficient_quota"}})", { "retry-after: 3" }) }, false, 1, 429, 3000, false,
          true, "OpenAI says the account has no credit left.", false },
        { "a server fault quotes one sentence of the service", AiProvider::anthropic, "claude-opus-5",
          { answer(500, serverFault) }, false, 1, 500, 0, false, false,
          "Claude had a problem at their end, not here. Worth pressing CREATE again in a minute.\n\nClaude: HTTP 500"
              + dash() + "Internal server error.",
          true },
        { "raw JSON is never quoted", AiProvider::openAI, "gpt-4.1", { answer(503, R"({"status":"overloaded"})") },
          false, 1, 503, 0, false, false,
          "OpenAI had a problem at their end, not here. Worth pressing CREATE again in a minute.\n\nOpenAI: HTTP 503",
          true },
        { "an odd status has the technical line alone", AiProvider::gemini, "gemini-3.6-flash",
          { answer(418, "teapot") }, false, 1, 418, 0, false, false, "Gemini: HTTP 418" + dash() + "teapot", true },
        { "an unknown model", AiProvider::gemini, "gemini-9", { answer(404, R"({"error":{"status":"NOT_FOUND","message":"models/gemini-9 is not found"}})") },
          false, 1, 404, 0, false, false, "Gemini does not know that model name.", false },
        { "a refused key", AiProvider::openAI, "gpt-4.1", { answer(401, R"({"error":{"code":"invalid_api_key"}})") },
          false, 1, 401, 0, true, false, "OpenAI does not know this API key.", false },
        { "Gemini's refused key", AiProvider::gemini, "gemini-3.6-flash",
          { answer(400, R"({"error":{"status":"INVALID_ARGUMENT","details":[{"reason":"API_KEY_INVALID"}]}})") },
          false, 1, 400, 0, true, false, "Gemini does not know this API key.", false },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto server = serve(c.replies);
        error = "before";
        EXPECT_EQ(callModel(c.provider, keyFor(c.provider), c.model, "S", "U", reply, error, result, nullptr), c.ok);
        EXPECT_EQ(server->requests().size(), c.requests);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.retryAfterMs, c.retryAfterMs);
        EXPECT_EQ(result.keyRejected, c.keyRejected);
        EXPECT_EQ(result.noCredit, c.noCredit);
        EXPECT_FALSE(result.timedOut || result.cancelled);
        if (c.exact)
            EXPECT_EQ(error, c.errorStart);
        else
            EXPECT_TRUE(error.startsWith(c.errorStart)) << error;
    }

    // The resend carried no low-thinking field, and the log tells the story.
    EXPECT_TRUE(log().contains("OpenAI gpt-5-mini: refused the low-thinking field after "));
    EXPECT_TRUE(log().contains(" ms" + dash() + "sent again without it"));
    const auto okLine = log()
                            .fromFirstOccurrenceOf("OpenAI gpt-5-mini: ok, 2 chars in ", false, false)
                            .upToFirstOccurrenceOf("\n", false, false);
    EXPECT_TRUE(okLine.endsWith(" ms")) << okLine;
    // The log keeps one line per event: the explanation and the technical line are joined.
    const auto failedLine = log()
                                .fromLastOccurrenceOf("Claude claude-opus-5: failed after ", false, false)
                                .upToFirstOccurrenceOf("\n", false, false);
    EXPECT_TRUE(failedLine.contains("not here. Worth pressing CREATE again in a minute. Claude: HTTP 500" + dash()))
        << failedLine;
    EXPECT_TRUE(failedLine.endsWith(juce::String::fromUTF8(" · answer: ") + serverFault))
        << "the log keeps what the service said";
    EXPECT_TRUE(dump().contains("--- REPLY ---\r\nHTTP FAILED: Gemini: HTTP 418" + dash() + "teapot\r\nteapot\r\n"));
    EXPECT_TRUE(result.elapsedMs > 0);
}

TEST(ServiceSentence, OnePlainSentenceOfWhatTheServiceSaid)
{
    const auto longWords = juce::String::repeatedString("word ", 60);
    // clang-format off
    const std::pair<juce::String, juce::String> cases[] = {
        { R"({"error":{"message":"Incorrect API key provided: sk-p****. You can find your key at the site."}})",
          "Incorrect API key provided: sk-p****." },
        { R"([{"error":{"code":429,"message":"Resource has been exhausted (e.g. check quota).","status":"RESOURCE_EXHAUSTED"}}])",
          "Resource has been exhausted (e.g. check quota)." },
        { R"({"error":"model gpt-4.1 is overloaded\nretry later"})", "model gpt-4.1 is overloaded retry later" },
        { R"({"message":"Forbidden"})", "Forbidden" },
        { R"({"status":"overloaded"})", "" },
        { R"({"error":{"code":"invalid_api_key"}})", "" },
        { "<html><body><h1>502 Bad Gateway</h1></body></html>", "" },
        { "  upstream connect error  ", "upstream connect error" },
        { "{\"error\":{\"message\":\"" + longWords + "\"}}",
          longWords.substring(0, 199) + juce::String::fromUTF8("…") },
        { "", "" },
    };
    // clang-format on
    for (const auto& [body, said] : cases)
        EXPECT_EQ(serviceSentence(body), said) << body;
}

TEST_F(ModelCall, AnAnswerStoppedAtTheOutputLimitIsReportedCutOff)
{
    const auto half = juce::String("{\"slots\": [{\"slot\": 0, \"grid\": \"x...");
    struct Case
    {
        AiProvider provider;
        juce::String body;
        int chars;
    };
    // clang-format off
    const Case cases[] = {
        { AiProvider::openAI,
          R"({"choices":[{"message":{"content":)" + juce::JSON::toString(half) + R"(},"finish_reason":"length"}]})",
          half.length() },
        { AiProvider::anthropic,
          R"({"content":[{"type":"text","text":)" + juce::JSON::toString(half) + R"(}],"stop_reason":"max_tokens"})",
          half.length() },
        { AiProvider::gemini, R"({"candidates":[{"content":{"parts":[]},"finishReason":"MAX_TOKENS"}]})", 0 },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE(providerName(c.provider));
        const auto server = serve({ answer(200, c.body) });
        reply = "untouched";
        EXPECT_FALSE(callModel(c.provider, keyFor(c.provider), "", "S", "U", reply, error, result, nullptr));
        EXPECT_EQ(error, juce::String(providerName(c.provider))
                             + ": the answer was cut off at the model's output limit after " + juce::String(c.chars)
                             + " characters, before it was complete.");
        EXPECT_TRUE(result.cutOff);
        EXPECT_EQ(reply, "untouched");
        EXPECT_TRUE(log().contains(": cut off at the output limit after ")) << log();
        EXPECT_FALSE(
            log().fromLastOccurrenceOf(juce::String(providerName(c.provider)) + " ", false, false).contains(": ok,"));
    }
    // A whole answer says so and is the model's text.
    const auto server = serve({ answer(200, R"({"choices":[{"message":{"content":"{}"},"finish_reason":"stop"}]})") });
    EXPECT_TRUE(callModel(AiProvider::openAI, kOpenAIKey, "", "S", "U", reply, error, result, nullptr));
    EXPECT_FALSE(result.cutOff);
}

TEST_F(ModelCall, TheNextStepATextNamesIsTheCallers)
{
    const juce::String name = "Claude";
    for (const auto caller : { ModelCaller::producer, ModelCaller::tagger })
    {
        const bool tagging = caller == ModelCaller::tagger;
        const auto limited = explainHttpError(AiProvider::anthropic, 429, "{}", caller);
        const auto fault = explainHttpError(AiProvider::anthropic, 502, "{}", caller);
        EXPECT_EQ(limited.contains("CREATE"), ! tagging) << limited;
        EXPECT_EQ(fault.contains("CREATE"), ! tagging) << fault;
        EXPECT_EQ(limited.contains("ANALYZE"), tagging) << limited;
        EXPECT_EQ(fault.contains("ANALYZE"), tagging) << fault;
    }
    EXPECT_EQ(explainHttpError(AiProvider::anthropic, 429, "{}", ModelCaller::tagger),
              juce::String::fromUTF8("Claude is rate-limiting this key — too many calls just now. Press ANALYZE "
                                     "in a minute for the rest."));
}

TEST_F(ModelCall, TheResendCarriesNoLowThinkingField)
{
    const auto server = serve({ answer(400, R"({"error":"Unknown name \"thinkingConfig\""})"),
                                answer(200, successBody(AiProvider::gemini, "ok")) });
    ASSERT_TRUE(callModel(AiProvider::gemini, kGeminiKey, "gemini-3.6-flash", "S", "U", reply, error, result, nullptr));
    const auto seen = server->requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].body.contains("thinkingConfig"));
    EXPECT_FALSE(seen[1].body.contains("thinkingConfig"));
}

TEST_F(ModelCall, NothingIsSentWithoutAUsableKey)
{
    const auto server = serve({ answer(200, "{}") });
    const auto logBefore = log();
    EXPECT_FALSE(callModel(AiProvider::openAI, " \n ", "gpt-4.1", "S", "U", reply, error, result, nullptr));
    EXPECT_EQ(error, "No OpenAI API key set.");
    EXPECT_FALSE(result.keyRejected);
    EXPECT_EQ(log(), logBefore) << "nothing logged";

    EXPECT_FALSE(callModel(AiProvider::openAI, kClaudeKey, "gpt-4.1", "S", "U", reply, error, result, nullptr));
    EXPECT_TRUE(error.startsWith("The OpenAI box holds a Claude key (sk-a")) << error;
    EXPECT_TRUE(result.keyRejected);
    EXPECT_TRUE(log().contains("OpenAI: not sent" + dash() + "The OpenAI box holds a Claude key. Press Claude"));
    EXPECT_FALSE(log().contains("sk-a"));
    EXPECT_EQ(server->connections(), 0);
    EXPECT_FALSE(dumpFile.exists());
}

TEST_F(ModelCall, UnreadableSuccessAnswers)
{
    for (const auto& body :
         { juce::String("<html>busy</html>"), juce::String(R"({"choices":[{"message":{"content":null}}]})") })
    {
        dumpFile.deleteFile();
        const auto server = serve({ answer(200, body) });
        EXPECT_FALSE(callModel(AiProvider::openAI, kOpenAIKey, "", "S", "U", reply, error, result, nullptr));
        EXPECT_EQ(error, "OpenAI: the reply was not in the shape this build expects.") << "no raw answer in a message";
        EXPECT_EQ(result.status, 200);
        EXPECT_TRUE(dump().endsWith("--- REPLY ---\r\nUNREADABLE ENVELOPE: " + body + "\r\n")) << dump();
        EXPECT_TRUE(log().contains("OpenAI gpt-4.1-mini: unreadable envelope after "))
            << "an empty model is the tagger default";
        EXPECT_TRUE(log().contains(body)) << "the log keeps the answer";
    }
}

TEST_F(ModelCall, TheReplyIsTheTextTheServiceSent)
{
    const auto runOfTheKey = "{\"name\":\"" + kOpenAIKey.substring(8, 24) + "\"}";
    auto badByte = answer(200, "");
    badByte.bytes = "{\"choices\":[{\"message\":{\"content\":\"café — naïve \xff!\"}}]}";
    struct Case
    {
        const char* what;
        ScriptedReply answer;
        juce::String expected;
    };
    // clang-format off
    const Case cases[] = {
        { "a run of the key's characters is the model's own text", answer(200, successBody(AiProvider::openAI, runOfTheKey)),
          runOfTheKey },
        { "a byte that is not UTF-8 costs one character", badByte,
          juce::String::fromUTF8("café — naïve �!") },
        { "a fence on one line", answer(200, successBody(AiProvider::openAI, "```json{\"a\":1}```")), "{\"a\":1}" },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        dumpFile.deleteFile();
        const auto server = serve({ c.answer });
        ASSERT_TRUE(callModel(AiProvider::openAI, kOpenAIKey, "gpt-4.1", "S", "U", reply, error, result, nullptr))
            << error;
        EXPECT_EQ(reply, c.expected);
        EXPECT_EQ(result.replyChars, c.expected.length());
        for (const auto& shown : { log(), dump() })
            for (int at = 0; at + 8 <= kOpenAIKey.length(); ++at)
                ASSERT_FALSE(shown.contains(kOpenAIKey.substring(at, at + 8))) << shown;
    }
}

TEST_F(ModelCall, AnAnswerThatIsNotWholeFails)
{
    auto cut = answer(200, successBody(AiProvider::gemini, "{\"tags\":[\"kick\",\"snare\"]}"));
    cut.cutAfterBytes = 30;
    const juce::String notInShape
        = "Gemini: the reply was not in the shape this build expects: the model's text was empty.";
    struct Case
    {
        const char* what;
        ScriptedReply answer;
        juce::String errorStart;
        AiCallLimits limits;
    };
    // clang-format off
    const Case cases[] = {
        { "shorter than its Content-Length", cut, "Gemini: the answer was cut off after 30 of ", {} },
        { "empty inside its fence", answer(200, successBody(AiProvider::gemini, "```json\n```")), notInShape, {} },
        { "nothing but white space", answer(200, successBody(AiProvider::gemini, " \n\t ")), notInShape, {} },
        { "larger than any reply", answer(200, successBody(AiProvider::gemini, juce::String::repeatedString("x", 5000))),
          "Gemini: the answer was larger than ", { 240000, 4096 } },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto server = serve({ c.answer });
        reply = "untouched";
        EXPECT_FALSE(callModel(AiProvider::gemini, kGeminiKey, "gemini-3.6-flash", "S", "U", reply, error, result,
                               nullptr, c.limits));
        EXPECT_TRUE(error.startsWith(c.errorStart)) << error;
        EXPECT_EQ(reply, "untouched");
        EXPECT_EQ(result.replyChars, 0);
        EXPECT_FALSE(result.timedOut);
    }
}

TEST_F(ModelCall, ARefusedTestHookFailsEveryCallAndNeverReachesARealService)
{
    for (const auto* value :
         { "https://api.openai.com", "http://127.0.0.1:80x", "127.0.0.1:8080", "http://127.0.0.1/v1", "  " })
    {
        SCOPED_TRACE(value);
        const auto logged = log().length();
        const auto newLines = [&] { return log().substring(logged); };
        EXPECT_FALSE(hooks.pointAt(value));
        EXPECT_TRUE(newLines().contains("CORVEL_AI_BASE_URL refused")) << newLines();
        for (const auto provider : { AiProvider::openAI, AiProvider::anthropic, AiProvider::gemini })
        {
            const juce::String name = providerName(provider);
            EXPECT_EQ(buildRequest(provider, keyFor(provider), "m", "S", "U", false).url, "");
            EXPECT_FALSE(callModel(provider, keyFor(provider), "", "S", "U", reply, error, result, nullptr));
            EXPECT_TRUE(error.startsWith(name + ": not sent" + dash() + "CORVEL_AI_BASE_URL is set to an address"))
                << error;
            EXPECT_EQ(result.status, 0);
            EXPECT_TRUE(newLines().contains(name + ": not sent" + dash() + "CORVEL_AI_BASE_URL")) << newLines();
        }
    }
    EXPECT_FALSE(dumpFile.exists());
}

TEST_F(ModelCall, NoAnswerIsEitherNoConnectionOrATimeOut)
{
    const AiCallLimits quick{ 3000 };
    pointAt("http://127.0.0.1:" + juce::String(FakeModelServer::closedPort()));
    EXPECT_FALSE(
        callModel(AiProvider::anthropic, kClaudeKey, "claude-opus-5", "S", "U", reply, error, result, nullptr, quick));
    EXPECT_TRUE(error.startsWith("Claude: could not connect after ")) << error;
    EXPECT_TRUE(error.endsWith(" ms (no network, the name did not resolve, or the connection was refused)."));
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.timedOut);

    // The time-out bounds the whole call, however the service spends it.
    ScriptedReply silent;
    silent.silent = true;
    auto trickle = answer(200, successBody(AiProvider::anthropic, juce::String::repeatedString("slow ", 400)));
    trickle.bytesPerSecond = 200;
    for (const auto& [what, script] : { std::pair{ "a service that never answers", silent },
                                        std::pair{ "an answer trickling in at 200 bytes a second", trickle } })
    {
        SCOPED_TRACE(what);
        const auto server = serve({ script });
        EXPECT_FALSE(callModel(AiProvider::anthropic, kClaudeKey, "claude-opus-5", "S", "U", reply, error, result,
                               nullptr, quick));
        EXPECT_TRUE(error.startsWith("Claude: did not answer within 3 s. The request reached the service")) << error;
        EXPECT_TRUE(error.endsWith("on a big request. The producer does not send a call that timed out again."))
            << error;
        EXPECT_EQ(result.status, 0);
        EXPECT_TRUE(result.timedOut) << "the trickle would have ended in 10 s";
        EXPECT_GE(result.elapsedMs, 2500); // a busy machine only makes it longer
    }
    // A tagging run's batch does get its second pass, and its text says so.
    AiCallLimits tagging{ 1500 };
    tagging.caller = ModelCaller::tagger;
    const auto server = serve({ silent });
    EXPECT_FALSE(callModel(AiProvider::anthropic, kClaudeKey, "claude-opus-5", "S", "U", reply, error, result, nullptr,
                           tagging));
    EXPECT_TRUE(error.endsWith("on a big batch. The batch is tried once more and then skipped.")) << error;
}

TEST_F(ModelCall, OnlyTheLastRequestCountsForATimeOut)
{
    auto slowRefusal = answer(400, R"({"error":"reasoning_effort is not supported"})");
    slowRefusal.delayMs = 1700;
    ScriptedReply hangUp;
    hangUp.drop = true;
    const auto server = serve({ slowRefusal, hangUp });
    EXPECT_FALSE(callModel(AiProvider::openAI, kOpenAIKey, "o3", "S", "U", reply, error, result, nullptr, { 3000 }));
    EXPECT_EQ(server->requests().size(), 2u);
    EXPECT_EQ(result.status, 0);
    EXPECT_GE(result.elapsedMs, 1500);
    EXPECT_FALSE(result.timedOut) << "the resend failed at once";
    EXPECT_TRUE(error.startsWith("OpenAI: could not connect after ")) << error;
}

TEST_F(ModelCall, CancellingEndsTheCallAndDropsTheAnswer)
{
    AiCancel token;
    token.cancel();
    const auto server = serve({ answer(200, successBody(AiProvider::openAI, "{}")) });
    EXPECT_FALSE(callModel(AiProvider::openAI, kOpenAIKey, "gpt-4.1", "S", "U", reply, error, result, &token));
    EXPECT_EQ(error, "OpenAI: cancelled before the call was made.");
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(server->connections(), 0);
    EXPECT_TRUE(log().contains("OpenAI gpt-4.1: cancelled after "));

    // Blocked on a service that never answers, or half-way through an answer that trickles in
    // (for 10 s), with the full time-out: the call hangs up either way, rather than waiting for
    // the answer or the server to give up.
    ScriptedReply silent;
    silent.silent = true;
    auto trickle = answer(200, successBody(AiProvider::openAI, juce::String::repeatedString("slow ", 400)));
    trickle.bytesPerSecond = 200;
    for (const auto& [what, script] :
         { std::pair{ "waiting for the answer", silent }, std::pair{ "reading the answer", trickle } })
    {
        SCOPED_TRACE(what);
        token.reset();
        const auto quiet = serve({ script });
        const bool reading = script.bytesPerSecond > 0;
        std::thread canceller([&] {
            corvel::test::waitUntil([&] { return reading ? quiet->bodyBytesSent() > 0 : ! quiet->requests().empty(); });
            token.cancel();
        });
        reply = "untouched";
        EXPECT_FALSE(callModel(AiProvider::openAI, kOpenAIKey, "gpt-4.1", "S", "U", reply, error, result, &token));
        canceller.join();
        EXPECT_EQ(error, "OpenAI: cancelled while waiting for the reply.");
        EXPECT_TRUE(result.cancelled);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(reply, "untouched");
        EXPECT_TRUE(corvel::test::waitUntil([&] { return quiet->hangUps() == 1; })) << "the call hung up";
    }
    EXPECT_FALSE(dumpFile.exists()) << "cancelled calls are not dumped";

    // An answer that is on its way when the cancel lands is dropped too: the server takes the
    // request, the cancel comes, then the answer.
    token.reset();
    auto late = answer(200, successBody(AiProvider::openAI, "{}"));
    late.delayMs = 1500;
    FakeModelServer slow([&](const RecordedRequest&, int) {
        token.cancel();
        return late;
    });
    pointAt(slow.baseAddress());
    EXPECT_FALSE(callModel(AiProvider::openAI, kOpenAIKey, "gpt-4.1", "S", "U", reply, error, result, &token));
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(reply, "untouched");
}

TEST_F(ModelCall, TheKeyNeverReachesTheLogOrTheDump)
{
    for (const auto& provider : { AiProvider::openAI, AiProvider::anthropic, AiProvider::gemini })
    {
        const auto key = keyFor(provider);
        const auto echo = "{\"error\":\"Incorrect API key provided: " + key + " (or " + key.substring(3, 14)
                          + ")\", \"p\":\"" + key.substring(key.length() - 9) + "\"}";
        const auto server = serve({ answer(401, echo), answer(200, "not json " + key) });
        EXPECT_FALSE(callModel(provider, key, "", "system " + key, "U", reply, error, result, nullptr));
        EXPECT_TRUE(result.keyRejected);
        EXPECT_FALSE(callModel(provider, key, "", "S", "U", reply, error, result, nullptr));
        for (const auto& shown : { error, log(), dump() })
            for (int at = 0; at + 8 <= key.length(); ++at)
                ASSERT_FALSE(shown.contains(key.substring(at, at + 8))) << providerName(provider) << ": " << shown;
        EXPECT_TRUE(dump().contains("[key removed]"));
    }
}

TEST(KeyScrub, RemovesTheKeyAndEveryLongRunOfIt)
{
    const juce::String key = "sk-abcdefghijklmnop";
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // clang-format off
    const Case cases[] = {
        { "key sk-abcdefghijklmnop here", "key [key removed] here" },
        { "part cdefghij!", "part [key removed]!" },
        { "short cdefghi stays", "short cdefghi stays" },
        { "sk-a… stays", "sk-a… stays" },
        { "twice abcdefgh and ijklmnop", "twice [key removed] and [key removed]" },
        { "", "" },
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(scrubKey(juce::String::fromUTF8(c.text), key), juce::String::fromUTF8(c.expected)) << c.text;
    EXPECT_EQ(scrubKey("abc tiny", "tiny"), "abc [key removed]") << "a key shorter than a run goes whole";
    EXPECT_EQ(scrubKey("anything", ""), "anything");
}

TEST(RetryAfter, OnlyAPlainNumberOfSecondsCounts)
{
    juce::StringPairArray headers;
    EXPECT_EQ(parseRetryAfter(headers), 0);
    headers.set("Content-Type", "application/json");
    headers.set("rEtRy-AfTeR", " 12 ");
    EXPECT_EQ(parseRetryAfter(headers), 12000);
    for (auto* value : { "", "1.5", "-3", "soon", "Wed, 21 Oct 2026 07:28:00 GMT" })
    {
        headers.set("rEtRy-AfTeR", value);
        EXPECT_EQ(parseRetryAfter(headers), 0) << value;
    }
}

TEST(HttpErrors, EachKindOfFailureHasItsSentence)
{
    struct Case
    {
        int status;
        const char* body;
        const char* start; // nullptr: no explanation
    };
    // clang-format off
    const Case cases[] = {
        { 403, "Your organization must be verified to use the model", "OpenAI will not allow this model until" },
        { 400, "{\"code\":\"model_not_found\"}", "OpenAI does not know that model name." },
        { 400, "API key not valid. Please pass a valid API key.", "OpenAI does not know this API key." },
        { 403, "forbidden", "OpenAI knows this key but will not let it do this" },
        { 400, "Your credit balance is too low", "OpenAI says the account has no credit left." },
        { 429, "slow down", "OpenAI is rate-limiting this key" },
        { 503, "overloaded", "OpenAI had a problem at their end, not here." },
        { 418, "teapot", nullptr },
        { 400, "bad request", nullptr },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        const auto text = explainHttpError(AiProvider::openAI, c.status, c.body);
        if (c.start == nullptr)
            EXPECT_EQ(text, "") << c.body;
        else
            EXPECT_TRUE(text.startsWith(c.start)) << c.body << " -> " << text;
    }
    EXPECT_TRUE(explainHttpError(AiProvider::anthropic, 401, "")
                    .endsWith(juce::String::fromUTF8("A Claude key starts \"sk-ant-…\".")));
}

TEST_F(ModelCall, ARedirectIsNotFollowedSoTheKeyStaysWithTheService)
{
    FakeModelServer elsewhere([](const RecordedRequest&, int) { return answer(200, "{}"); });
    const auto server = serve({ answer(307, "", { "Location: " + elsewhere.baseAddress() + "/v1/chat/completions" }) });
    EXPECT_FALSE(callModel(AiProvider::openAI, kOpenAIKey, "gpt-4.1", "S", "U", reply, error, result, nullptr));
    EXPECT_EQ(result.status, 307);
    EXPECT_EQ(elsewhere.connections(), 0);
}
