#include "corvel/ai/KeyChecks.h"

#include "corvel/io/Utf8Text.h"

namespace corvel::ui
{
namespace
{
bool isQuote(char c) { return c == '"' || c == '\'' || c == '`'; }

juce::String describeProblem(AiProvider provider, const juce::String& key, bool quoteKey)
{
    const auto clean = cleanKey(key);
    if (clean.isEmpty())
        return {};
    const juce::String chosen = providerName(provider);
    if (const auto guess = guessKeyProvider(clean); guess && *guess != provider)
    {
        const juce::String other = providerName(*guess);
        const auto quoted
            = quoteKey ? " (" + clean.substring(0, 4) + juce::String::fromUTF8("…") + ")" : juce::String();
        return "The " + chosen + " box holds a " + other + " key" + quoted + ". Press " + other + ", or paste your "
               + chosen + " key (" + juce::String::fromUTF8(keyPrefixHint(provider)) + ").";
    }
    if (clean.contains("...") || clean.contains("**"))
        return "The " + chosen
               + " key box holds the shortened copy a key page shows (with \"...\" or \"***\" in it), not the key. "
                 "Make a new key with GET A KEY and paste it the moment it appears.";
    return {};
}
} // namespace

std::string cleanKeyText(const std::string& pasted)
{
    std::string out;
    out.reserve(pasted.size());
    for (size_t i = 0; i < pasted.size(); ++i)
    {
        const auto c = (unsigned char) pasted[i];
        if (c == 0xE2 && i + 2 < pasted.size() && (unsigned char) pasted[i + 1] == 0x80
            && (unsigned char) pasted[i + 2] == 0xA6)
        {
            out += "...";
            i += 2;
        }
        else if (c >= '!' && c <= '~')
        {
            out += (char) c;
        }
    }
    while (out.size() > 1 && isQuote(out.front()) && isQuote(out.back()))
        out = out.substr(1, out.size() - 2);
    return out;
}

juce::String cleanKey(const juce::String& key)
{
    const auto clean = cleanKeyText(key.toStdString());
    return corvel::io::decodeUtf8(clean);
}

std::optional<AiProvider> guessKeyProvider(const juce::String& cleanKey)
{
    // Anthropic's prefix begins with OpenAI's, so it is tested first.
    if (cleanKey.startsWith("sk-ant-"))
        return AiProvider::anthropic;
    if (cleanKey.startsWith("sk-"))
        return AiProvider::openAI;
    if (cleanKey.startsWith("AIza"))
        return AiProvider::gemini;
    return std::nullopt;
}

bool looksLikeApiKey(const juce::String& text) { return guessKeyProvider(cleanKey(text)).has_value(); }

juce::String keyProblem(AiProvider provider, const juce::String& key) { return describeProblem(provider, key, true); }

juce::String keyProblemForLog(AiProvider provider, const juce::String& key)
{
    return describeProblem(provider, key, false);
}

const char* keyPrefixHint(AiProvider provider)
{
    switch (provider)
    {
    case AiProvider::openAI:
        return "sk-…";
    case AiProvider::anthropic:
        return "sk-ant-…";
    case AiProvider::gemini:
        return "AIza…";
    }
    return "";
}

const char* keyPageUrl(AiProvider provider)
{
    switch (provider)
    {
    case AiProvider::openAI:
        return "https://platform.openai.com/api-keys";
    case AiProvider::anthropic:
        return "https://console.anthropic.com/settings/keys";
    case AiProvider::gemini:
        return "https://aistudio.google.com/apikey";
    }
    return "";
}
} // namespace corvel::ui
