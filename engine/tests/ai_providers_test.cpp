#include "TempAppData.h"
#include "corvel/ai/Providers.h"
#include "corvel/io/Diagnostics.h"

#include <gtest/gtest.h>

using namespace corvel::ui;

namespace
{
juce::String oneLine(const juce::String& json) { return juce::JSON::toString(juce::JSON::parse(json), true); }

juce::StringArray headerLines(const AiRequest& r)
{
    juce::StringArray lines;
    for (int i = 0; i < r.headers.size(); ++i)
        lines.add(r.headers.getAllKeys()[i] + ": " + r.headers.getAllValues()[i]);
    return lines;
}

struct RequestCase
{
    AiProvider provider;
    const char* model;
    bool lowThinking;
    const char* url;
    juce::StringArray headers;
    const char* body;
    juce::StringArray replyPath;
};
} // namespace

class ProviderRequest : public ::testing::TestWithParam<RequestCase>
{
protected:
    static void SetUpTestSuite()
    {
        unsetenv("CORVEL_AI_BASE_URL");
        readBaseAddressHook();
    }
};

TEST_P(ProviderRequest, HasThePathHeadersAndBodyTheServiceExpects)
{
    const auto& c = GetParam();
    const auto r = buildRequest(c.provider, "KEY", c.model, "SYS", "USR", c.lowThinking);
    EXPECT_EQ(r.url, c.url);
    EXPECT_EQ(headerLines(r), c.headers);
    EXPECT_EQ(oneLine(r.body), oneLine(c.body));
    EXPECT_EQ(r.replyPath, c.replyPath);
    EXPECT_TRUE(r.body.containsChar('\n')) << "the default multi-line layout";
}

INSTANTIATE_TEST_SUITE_P(
    AllProviders, ProviderRequest,
    ::testing::Values(
        RequestCase{ AiProvider::openAI,
                     "gpt-5-mini",
                     true,
                     "https://api.openai.com/v1/chat/completions",
                     { "Authorization: Bearer KEY" },
                     R"({"model":"gpt-5-mini","reasoning_effort":"low","response_format":{"type":"json_object"},
                         "messages":[{"role":"system","content":"SYS"},{"role":"user","content":"USR"}]})",
                     { "choices", "0", "message", "content" } },
        RequestCase{ AiProvider::openAI,
                     "gpt-4.1",
                     false,
                     "https://api.openai.com/v1/chat/completions",
                     { "Authorization: Bearer KEY" },
                     R"({"model":"gpt-4.1","response_format":{"type":"json_object"},
                         "messages":[{"role":"system","content":"SYS"},{"role":"user","content":"USR"}]})",
                     { "choices", "0", "message", "content" } },
        RequestCase{ AiProvider::anthropic,
                     "claude-opus-5",
                     true,
                     "https://api.anthropic.com/v1/messages",
                     { "x-api-key: KEY", "anthropic-version: 2023-06-01" },
                     R"({"model":"claude-opus-5","max_tokens":32000,"system":"SYS",
                         "messages":[{"role":"user","content":"USR"}]})",
                     { "content", "*text", "text" } },
        RequestCase{ AiProvider::gemini,
                     "gemini-3.6-flash",
                     true,
                     "https://generativelanguage.googleapis.com/v1beta/models/gemini-3.6-flash:generateContent",
                     { "x-goog-api-key: KEY" },
                     R"({"systemInstruction":{"parts":[{"text":"SYS"}]},
                         "contents":[{"role":"user","parts":[{"text":"USR"}]}],
                         "generationConfig":{"responseMimeType":"application/json","thinkingConfig":{"thinkingLevel":"LOW"}}})",
                     { "candidates", "0", "content", "parts", "0", "text" } },
        RequestCase{ AiProvider::gemini,
                     "gemini-3.5-flash-lite",
                     false,
                     "https://generativelanguage.googleapis.com/v1beta/models/gemini-3.5-flash-lite:generateContent",
                     { "x-goog-api-key: KEY" },
                     R"({"systemInstruction":{"parts":[{"text":"SYS"}]},
                         "contents":[{"role":"user","parts":[{"text":"USR"}]}],
                         "generationConfig":{"responseMimeType":"application/json"}})",
                     { "candidates", "0", "content", "parts", "0", "text" } }));

TEST(ProviderRequests, TextsTravelAsEscapedJsonWithTheSameContent)
{
    const auto tricky = juce::String::fromUTF8("say \"hi\" \\ then\r\nnew line\ttab été ♯");
    for (auto p : { AiProvider::openAI, AiProvider::anthropic, AiProvider::gemini })
    {
        const auto r = buildRequest(p, "K", "m", tricky, tricky + "!", false);
        const auto parsed = juce::JSON::parse(r.body);
        ASSERT_TRUE(parsed.isObject()) << r.body;
        const auto system = p == AiProvider::openAI      ? parsed["messages"][0]["content"]
                            : p == AiProvider::anthropic ? parsed["system"]
                                                         : parsed["systemInstruction"]["parts"][0]["text"];
        const auto user = p == AiProvider::openAI      ? parsed["messages"][1]["content"]
                          : p == AiProvider::anthropic ? parsed["messages"][0]["content"]
                                                       : parsed["contents"][0]["parts"][0]["text"];
        EXPECT_EQ(system.toString(), tricky) << providerName(p);
        EXPECT_EQ(user.toString(), tricky + "!") << providerName(p);
    }
}

TEST(ProviderRequests, UnknownProviderGivesAnEmptyRequestAndNames)
{
    const auto r = buildRequest((AiProvider) 7, "K", "m", "s", "u", true);
    EXPECT_TRUE(r.url.isEmpty() && r.body.isEmpty() && r.headers.size() == 0 && r.replyPath.isEmpty());
    EXPECT_STREQ(providerId((AiProvider) 7), "openai");
    EXPECT_STREQ(providerName((AiProvider) 7), "?");
    EXPECT_STREQ(providerName(AiProvider::anthropic), "Claude");
    EXPECT_STREQ(providerId(AiProvider::gemini), "gemini");
}

TEST(LowThinking, FollowsEachProvidersModelRule)
{
    struct Case
    {
        AiProvider provider;
        const char* model;
        bool expected;
    };
    const Case cases[] = {
        { AiProvider::openAI, "gpt-5", true },      { AiProvider::openAI, "gpt-5.4-mini", true },
        { AiProvider::openAI, "GPT-5-MINI", true }, { AiProvider::openAI, "o3", true },
        { AiProvider::openAI, "o4-mini", true },    { AiProvider::openAI, "O1", true },
        { AiProvider::openAI, "o", false },         { AiProvider::openAI, "omni", false },
        { AiProvider::openAI, "gpt-4.1", false },   { AiProvider::gemini, "anything", true },
        { AiProvider::gemini, "", true },           { AiProvider::anthropic, "claude-opus-5", false },
        { AiProvider::anthropic, "o3", false },     { (AiProvider) 5, "gpt-5", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lowThinkingSupported(c.provider, c.model), c.expected) << providerName(c.provider) << " " << c.model;
}

TEST(LowThinking, RefusalIsA400NamingTheField)
{
    EXPECT_TRUE(refusedLowThinking(400, R"({"error":{"param":"reasoning_effort"}})"));
    EXPECT_TRUE(refusedLowThinking(400, "Unknown name \"thinkingConfig\""));
    EXPECT_TRUE(refusedLowThinking(400, "THINKING_LEVEL is not supported"));
    EXPECT_FALSE(refusedLowThinking(400, "bad request"));
    EXPECT_FALSE(refusedLowThinking(500, "reasoning_effort"));
}

TEST(ReplyText, WalksEachProvidersAnswer)
{
    struct Case
    {
        const char* answer;
        juce::StringArray path;
        const char* expected; // nullptr: no string comes out
    };
    const juce::StringArray openAI{ "choices", "0", "message", "content" };
    const juce::StringArray claude{ "content", "*text", "text" };
    const juce::StringArray gemini{ "candidates", "0", "content", "parts", "0", "text" };
    const Case cases[] = {
        { R"({"choices":[{"message":{"content":"{\"a\":1}"}}]})", openAI, "{\"a\":1}" },
        { R"({"choices":[]})", openAI, nullptr },
        { R"({"choices":[{"message":{"content":null}}]})", openAI, nullptr },
        { R"({"choices":{"0":{"message":{"content":"x"}}}})", openAI, "x" },
        { R"({"content":[{"type":"thinking","thinking":"hmm"},{"type":"text","text":"answer"}]})", claude, "answer" },
        { R"({"content":[{"type":"thinking","thinking":"hmm"}]})", claude, nullptr },
        { R"({"content":["text",{"type":"TEXT","text":"no"}]})", claude, nullptr },
        { R"({"candidates":[{"content":{"parts":[{"text":"g"}]}}]})", gemini, "g" },
        { R"({"candidates":[{"content":{"parts":[]}}]})", gemini, nullptr },
        { R"({"candidates":[{"content":"flat"}]})", gemini, nullptr },
        { R"({"choices":[{"message":{"content":"x"}}]})", { "choices", "-1", "message", "content" }, nullptr },
        { R"({"choices":[{"message":{"content":"x"}}]})", { "choices", "first", "message", "content" }, nullptr },
        { "not json", openAI, nullptr },
    };
    for (const auto& c : cases)
    {
        const auto value = replyAt(juce::JSON::parse(c.answer), c.path);
        if (c.expected == nullptr)
            EXPECT_FALSE(value.isString()) << c.answer;
        else
            EXPECT_EQ(value.toString(), c.expected) << c.answer;
    }
}

TEST(ReplyText, CodeFencesAreStripped)
{
    const std::pair<const char*, const char*> cases[] = {
        { "```json\n{\"a\":1}\n```", "{\"a\":1}" },
        { "  ```\n{\"a\":1}\n```  \n", "{\"a\":1}" },
        { "```", "" },
        { "```json {\"a\":1}```", "{\"a\":1}" },
        { "```json{\"a\":1}```", "{\"a\":1}" },
        { "```[1, 2]```", "[1, 2]" },
        { "```json```", "" },
        { "```not json```", "not json" },
        { "```\n{\"a\":1}", "{\"a\":1}" },
        { "text ```\nin\n``` the middle", "text ```\nin\n``` the middle" },
        { "  {\"a\":1}\n", "{\"a\":1}" },
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(stripCodeFence(in), out) << in;
}

TEST(ModelIds, OnlyTheProvidersAlphabetIsUsable)
{
    for (auto* ok : { "gpt-4.1-mini", "claude-haiku-4-5", "ft:gpt-4o:org:x_1", "gemini-3.6-flash" })
        EXPECT_TRUE(isUsableModelId(ok)) << ok;
    for (auto* bad : { "", "gemini/../../x", "a b", "m?key=1", "m#x", "m%2F", "café",
                       "AIzaSyA1b2C3d4E5f6G7h8I9j0KlMnOpQrStUvW", "sk-proj-AbCd_123", "sk-ant-api03-x" })
        EXPECT_FALSE(isUsableModelId(juce::String::fromUTF8(bad))) << bad;
}

TEST(BaseAddressHook, OnlyLoopbackAddressesAreAccepted)
{
    for (auto* ok : { "http://127.0.0.1", "http://127.0.0.1:8080", "https://127.1.2.3:443", "http://localhost:9",
                      "http://[::1]:8080", "https://[::1]" })
        EXPECT_TRUE(isLoopbackBaseAddress(ok)) << ok;
    for (auto* bad : { "http://10.0.0.1", "http://128.0.0.1", "http://127.0.0.1.example.com",
                       "http://127.0.0.1@example.com", "http://localhost.example.com", "http://example.com#127.0.0.1",
                       "ftp://127.0.0.1", "127.0.0.1:80", "http://127.0.0.1:0", "http://127.0.0.1:99999",
                       "http://127.0.0.1/v1", "http://[::2]", "http://[::1]x", "http://127.0.0.256", "http://127.0.0" })
        EXPECT_FALSE(isLoopbackBaseAddress(bad)) << bad;
}

TEST(BaseAddressHook, ReplacesEveryHostOrIsRefusedWithALogLine)
{
    corvel::test::TempAppData dir;
    setenv("CORVEL_AI_BASE_URL", "http://127.0.0.1:5555/", 1);
    EXPECT_TRUE(readBaseAddressHook());
    EXPECT_EQ(buildRequest(AiProvider::anthropic, "K", "m", "s", "u", false).url, "http://127.0.0.1:5555/v1/messages");

    // A typo must never send the key to a real host: a refused value sends nothing anywhere.
    setenv("CORVEL_AI_BASE_URL", "https://api.example.com", 1);
    EXPECT_FALSE(readBaseAddressHook());
    EXPECT_EQ(providerBaseAddress(AiProvider::openAI), "");
    EXPECT_TRUE(baseAddressHookProblem().startsWith("CORVEL_AI_BASE_URL is set to an address"))
        << baseAddressHookProblem();
    EXPECT_TRUE(corvel::diagnostics::readAll().contains("CORVEL_AI_BASE_URL refused"));

    unsetenv("CORVEL_AI_BASE_URL");
    EXPECT_FALSE(readBaseAddressHook());
    EXPECT_EQ(providerBaseAddress(AiProvider::openAI), "https://api.openai.com");
    EXPECT_EQ(baseAddressHookProblem(), "");
}
