#include "corvel/ai/ModelCatalogue.h"

namespace corvel::ui
{
int modelSlot(AiProvider provider, Job job) { return (int) provider * 2 + (int) job; }

juce::Array<ModelChoice> modelCatalogue(AiProvider provider)
{
    static constexpr ModelChoice openAI[] = { { "gpt-5.4", "the best writer here", true },
                                              { "gpt-5.4-mini", "smart and cheap", true },
                                              { "gpt-5-mini", "the older cheap one", true },
                                              { "gpt-4.1", "best with no ID check", false },
                                              { "gpt-4.1-mini", "cheapest + fastest", false } };
    static constexpr ModelChoice anthropic[] = { { "claude-fable-5-1", "the best there is, and the priciest", false },
                                                 { "claude-opus-5", "the best writer here", false },
                                                 { "claude-sonnet-5", "a good middle", false },
                                                 { "claude-haiku-4-5", "cheapest + fastest", false } };
    static constexpr ModelChoice gemini[] = { { "gemini-3.8-flash", "the best writer here", false },
                                              { "gemini-3.7-flash", "a good middle", false },
                                              { "gemini-3.6-flash", "the older middle", false },
                                              { "gemini-3.5-flash-lite", "cheapest + fastest", false } };
    switch (provider)
    {
    case AiProvider::openAI:
        return juce::Array<ModelChoice>(openAI, (int) std::size(openAI));
    case AiProvider::anthropic:
        return juce::Array<ModelChoice>(anthropic, (int) std::size(anthropic));
    case AiProvider::gemini:
        return juce::Array<ModelChoice>(gemini, (int) std::size(gemini));
    }
    return {};
}

const char* defaultModel(AiProvider provider, Job job)
{
    const auto all = modelCatalogue(provider);
    juce::Array<ModelChoice> open;
    for (const auto& m : all)
        if (! m.needsIdCheck)
            open.add(m);
    const auto& pool = open.isEmpty() ? all : open;
    const int n = pool.size();
    if (n == 0)
        return "";
    if (job == Job::tagger)
        return pool.getLast().id;
    return pool[juce::jmax(0, juce::jmin(n / 2, n - 2))].id;
}
} // namespace corvel::ui
