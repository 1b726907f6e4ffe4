#pragma once
// Cleaning a pasted API key and catching the two usual mistakes: a key of another provider in
// the box, and the shortened copy a key page lists.

#include "corvel/ai/Providers.h"

#include <optional>
#include <string>

namespace corvel::ui
{
/** A pasted key without what pasting adds: "…" becomes "...", every byte outside "!".."~" is
    dropped, and while longer than one character, a quote (" ' `) at both ends is peeled off. */
std::string cleanKeyText(const std::string& pasted);

/** cleanKeyText over the key's UTF-8 bytes. */
juce::String cleanKey(const juce::String& key);

/** The provider whose key format the clean key's first characters match, if any. */
std::optional<AiProvider> guessKeyProvider(const juce::String& cleanKey);

/** Whether a text (a model name typed or stored, say) is an API key of any provider, by the
    prefixes guessKeyProvider knows. Such a text is never stored, logged or sent as anything else. */
bool looksLikeApiKey(const juce::String& text);

/** What is wrong with the key for this provider, for the musician (it quotes the key's first four
    characters); empty when nothing is. */
juce::String keyProblem(AiProvider provider, const juce::String& key);

/** keyProblem without any characters of the key, for the log. */
juce::String keyProblemForLog(AiProvider provider, const juce::String& key);

/** The leading characters of the provider's keys followed by "…" ("sk-ant-…"); empty otherwise. */
const char* keyPrefixHint(AiProvider provider);

/** The page where the musician makes a key; empty for an unknown provider. */
const char* keyPageUrl(AiProvider provider);
} // namespace corvel::ui
