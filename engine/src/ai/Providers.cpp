#include "corvel/ai/Providers.h"

#include "corvel/ai/KeyChecks.h"

namespace corvel::ui
{
namespace
{
struct Member
{
    const char* name;
    juce::var value;
};

juce::var object(std::initializer_list<Member> members)
{
    auto* o = new juce::DynamicObject();
    for (const auto& m : members)
        o->setProperty(m.name, m.value);
    return juce::var(o);
}

juce::var array(std::initializer_list<juce::var> items)
{
    juce::Array<juce::var> a;
    for (const auto& item : items)
        a.add(item);
    return juce::var(a);
}

/** No base address (a refused test hook) leaves the request with no address, never a guessed one. */
juce::String endpoint(AiProvider provider, const juce::String& path)
{
    const auto base = providerBaseAddress(provider);
    return base.isEmpty() ? juce::String() : base + path;
}

juce::var textPart(const juce::String& text) { return array({ object({ { "text", text } }) }); }

AiRequest openAIRequest(const juce::String& key, const juce::String& model, const juce::String& system,
                        const juce::String& user, bool lowThinking)
{
    AiRequest r;
    r.url = endpoint(AiProvider::openAI, "/v1/chat/completions");
    r.headers.set("Authorization", "Bearer " + key);

    auto body = object({ { "model", model } });
    auto* o = body.getDynamicObject();
    if (lowThinking)
        o->setProperty("reasoning_effort", "low");
    o->setProperty("response_format", object({ { "type", "json_object" } }));
    o->setProperty("messages", array({ object({ { "role", "system" }, { "content", system } }),
                                       object({ { "role", "user" }, { "content", user } }) }));
    r.body = juce::JSON::toString(body);
    r.replyPath = { "choices", "0", "message", "content" };
    return r;
}

AiRequest anthropicRequest(const juce::String& key, const juce::String& model, const juce::String& system,
                           const juce::String& user)
{
    AiRequest r;
    r.url = endpoint(AiProvider::anthropic, "/v1/messages");
    r.headers.set("x-api-key", key);
    r.headers.set("anthropic-version", "2023-06-01");
    r.body = juce::JSON::toString(
        object({ { "model", model },
                 { "max_tokens", 32000 },
                 { "system", system },
                 { "messages", array({ object({ { "role", "user" }, { "content", user } }) }) } }));
    r.replyPath = { "content", "*text", "text" };
    return r;
}

AiRequest geminiRequest(const juce::String& key, const juce::String& model, const juce::String& system,
                        const juce::String& user, bool lowThinking)
{
    AiRequest r;
    r.url = endpoint(AiProvider::gemini, "/v1beta/models/" + model + ":generateContent");
    r.headers.set("x-goog-api-key", key);

    auto config = object({ { "responseMimeType", "application/json" } });
    if (lowThinking)
        config.getDynamicObject()->setProperty("thinkingConfig", object({ { "thinkingLevel", "LOW" } }));
    r.body = juce::JSON::toString(
        object({ { "systemInstruction", object({ { "parts", textPart(system) } }) },
                 { "contents", array({ object({ { "role", "user" }, { "parts", textPart(user) } }) }) },
                 { "generationConfig", config } }));
    r.replyPath = { "candidates", "0", "content", "parts", "0", "text" };
    return r;
}

/** "```json{...}```": a language word is the fence's only when nothing or JSON follows it, so
    "```not json```" keeps both its words. */
juce::String insideOneLineFence(const juce::String& fenced)
{
    auto inside = fenced.substring(3);
    if (inside.endsWith("```"))
        inside = inside.dropLastCharacters(3);
    inside = inside.trim();
    int word = 0;
    while (word < inside.length()
           && (word == 0 ? juce::CharacterFunctions::isLetter(inside[word])
                         : juce::CharacterFunctions::isLetterOrDigit(inside[word])))
        ++word;
    if (word == 0)
        return inside;
    const auto rest = inside.substring(word).trimStart();
    if (rest.isEmpty() || rest.startsWithChar('{') || rest.startsWithChar('['))
        return rest;
    return inside;
}

bool isDecimal(const juce::String& text) { return text.isNotEmpty() && text.containsOnly("0123456789"); }
} // namespace

const char* providerId(AiProvider provider)
{
    switch (provider)
    {
    case AiProvider::openAI:
        return "openai";
    case AiProvider::anthropic:
        return "anthropic";
    case AiProvider::gemini:
        return "gemini";
    }
    return "openai";
}

const char* providerName(AiProvider provider)
{
    switch (provider)
    {
    case AiProvider::openAI:
        return "OpenAI";
    case AiProvider::anthropic:
        return "Claude";
    case AiProvider::gemini:
        return "Gemini";
    }
    return "?";
}

AiRequest buildRequest(AiProvider provider, const juce::String& key, const juce::String& model,
                       const juce::String& system, const juce::String& user, bool lowThinking)
{
    switch (provider)
    {
    case AiProvider::openAI:
        return openAIRequest(key, model, system, user, lowThinking);
    case AiProvider::anthropic:
        return anthropicRequest(key, model, system, user);
    case AiProvider::gemini:
        return geminiRequest(key, model, system, user, lowThinking);
    }
    return {};
}

bool lowThinkingSupported(AiProvider provider, const juce::String& model)
{
    const auto id = model.toLowerCase();
    switch (provider)
    {
    case AiProvider::openAI:
        return id.startsWith("gpt-5") || (id.length() >= 2 && id[0] == 'o' && juce::CharacterFunctions::isDigit(id[1]));
    case AiProvider::gemini:
        return true;
    case AiProvider::anthropic:
        return false;
    }
    return false;
}

bool refusedLowThinking(int status, const juce::String& answerBody)
{
    if (status != 400)
        return false;
    const auto body = answerBody.toLowerCase();
    for (auto* word : { "reasoning_effort", "thinking_level", "thinkinglevel", "thinkingconfig", "thinking" })
        if (body.contains(word))
            return true;
    return false;
}

juce::var replyAt(const juce::var& answer, const juce::StringArray& path)
{
    juce::var current = answer;
    for (const auto& step : path)
    {
        if (const auto* items = current.getArray())
        {
            if (step.startsWithChar('*'))
            {
                const auto type = step.substring(1);
                juce::var found;
                for (const auto& item : *items)
                    if (item.getDynamicObject() != nullptr && item.getProperty("type", {}).toString() == type)
                    {
                        found = item;
                        break;
                    }
                if (found.isVoid())
                    return {};
                current = found;
                continue;
            }
            if (! isDecimal(step) || step.length() > 9)
                return {};
            const int index = step.getIntValue();
            if (index >= items->size())
                return {};
            current = items->getReference(index);
        }
        else if (auto* o = current.getDynamicObject())
        {
            if (step.isEmpty() || ! o->hasProperty(step))
                return {};
            current = o->getProperty(step);
        }
        else
        {
            return {};
        }
    }
    return current;
}

bool stoppedAtOutputLimit(AiProvider provider, const juce::var& answer)
{
    switch (provider)
    {
    case AiProvider::openAI:
        return replyAt(answer, { "choices", "0", "finish_reason" }).toString() == "length";
    case AiProvider::anthropic:
        return replyAt(answer, { "stop_reason" }).toString() == "max_tokens";
    case AiProvider::gemini:
        return replyAt(answer, { "candidates", "0", "finishReason" }).toString() == "MAX_TOKENS";
    }
    return false;
}

juce::String stripCodeFence(const juce::String& text)
{
    auto t = text.trim();
    if (! t.startsWith("```"))
        return t;
    const int lineEnd = t.indexOfChar('\n');
    if (lineEnd < 0)
        return insideOneLineFence(t);
    t = t.substring(lineEnd + 1);
    if (t.endsWith("```"))
        t = t.dropLastCharacters(3);
    return t.trim();
}

bool isUsableModelId(const juce::String& model)
{
    // A key pasted into a model field would travel in the request's path and the log lines.
    return model.isNotEmpty()
           && model.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-_:")
           && ! looksLikeApiKey(model);
}
} // namespace corvel::ui
