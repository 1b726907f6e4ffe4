#pragma once
// The three model services Corvel talks to: their names, the exact request each one expects and
// where the model's text sits in each one's answer.

#include <juce_core/juce_core.h>

namespace corvel::ui
{
enum class AiProvider : juce::int32
{
    openAI = 0,
    anthropic = 1,
    gemini = 2
};

constexpr int kProviderCount = 3;

/** "openai", "anthropic", "gemini"; "openai" for any other value. Used in ai.json and key-file names. */
const char* providerId(AiProvider provider);

/** "OpenAI", "Claude", "Gemini"; "?" for any other value. Used in every message and log line. */
const char* providerName(AiProvider provider);

/** One request, built fresh for every call. The "Content-Type: application/json" header is not
    among the headers: the posting step adds it to every call. */
struct AiRequest
{
    juce::String url;
    juce::String body;
    juce::StringPairArray headers; // in the order added
    juce::StringArray replyPath;
};

/** The request of one call; key and model are used as given. A provider outside 0..2 gives an
    empty request. */
AiRequest buildRequest(AiProvider provider, const juce::String& key, const juce::String& model,
                       const juce::String& system, const juce::String& user, bool lowThinking);

/** Whether a request to this model carries the field that asks it to think little. */
bool lowThinkingSupported(AiProvider provider, const juce::String& model);

/** Whether a failed answer is the service refusing the low-thinking field. */
bool refusedLowThinking(int status, const juce::String& answerBody);

/** Walks the path through the parsed answer; void when a step finds nothing. A step "*name" on an
    array picks the first object whose "type" is that name. */
juce::var replyAt(const juce::var& answer, const juce::StringArray& path);

/** Whether the parsed answer says the model stopped at its output limit, so its text is
    unfinished: OpenAI's finish reason "length", Claude's stop reason "max_tokens", Gemini's
    finish reason "MAX_TOKENS". */
bool stoppedAtOutputLimit(AiProvider provider, const juce::var& answer);

/** The text without a fenced code block around it. */
juce::String stripCodeFence(const juce::String& text);

/** Model ids are joined into a request path unescaped, so only the providers' own alphabet is
    accepted: letters, digits and ".-_:", and never a text that looks like an API key. Callers
    treat any other id as no choice (the default). */
bool isUsableModelId(const juce::String& model);

/** The scheme and host a provider's requests go to ("https://api.openai.com"), or the loopback
    address of the developer hook when that was accepted. Empty for an unknown provider, and for
    every provider while the hook is refused: requests then have no address at all. */
juce::String providerBaseAddress(AiProvider provider);

/** Reads the developer hook "CORVEL_AI_BASE_URL" that sends every provider's requests to one base
    address (a local fake service in tests). Only an http(s) address on a loopback host
    (127.0.0.0/8, localhost, ::1) with an optional port is accepted. Any other set value is refused
    with a log line, and then every call fails rather than going to the real services: a key can
    never travel to another host through it, nor to a real one by a typo. Unset clears the
    override. Read once on first use; call again after changing the variable. Returns whether one
    is in force. */
bool readBaseAddressHook();

/** Why calls are not sent while the hook is refused; empty otherwise. */
juce::String baseAddressHookProblem();

/** Whether `address` is one the hook accepts ("http://127.0.0.1:8080", "https://[::1]"). */
bool isLoopbackBaseAddress(const juce::String& address);
} // namespace corvel::ui
