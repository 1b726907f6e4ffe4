#include "corvel/ai/TaggerBench.h"

#include "corvel/ai/ModelCall.h"
#include "corvel/ai/TaggerReply.h"
#include "corvel/ai/TaggerTexts.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/io/Paths.h"
#include "corvel/library/KindFromAudio.h"
#include "corvel/library/NameParser.h"
#include "corvel/platform/Platform.h"

namespace corvel::ui
{
namespace
{
constexpr int kBenchFiles = 60;
}

juce::String benchTagger(const juce::String& folder, AiSettings& settings, const juce::String& model,
                         const library::UserVocab& vocab)
{
    const juce::String sep = juce::String::fromUTF8(" · ");
    const juce::StringArray listed = listAudioFiles(folder);
    std::vector<juce::String> paths;
    std::vector<library::SampleTags> rows;
    for (int i = 0; i < listed.size() && i < kBenchFiles; ++i)
    {
        paths.push_back(listed[i]);
        library::SampleTags row = library::parseSampleName(library::pathKey(listed[i]));
        row.applyUserVocab(vocab);
        if (! row.kind.value)
            library::settleKindFromAudio(juce::File(listed[i]), row);
        rows.push_back(std::move(row));
    }
    const int n = (int) paths.size();

    juce::String modelId = model.trim();
    if (! isUsableModelId(modelId)) // empty, or not a model id at all (a key pasted there): the tagger's own
        modelId = settings.model(Job::tagger);
    const AiProvider provider = settings.provider;
    juce::String report = juce::String("bench ") + providerName(provider) + " " + modelId + ": " + juce::String(n)
                          + " files under " + platform::fileNameOf(folder);
    if (n == 0)
    {
        report << sep << "no audio files";
        diagnostics::log(report);
        return report;
    }

    const juce::String system = taggerSystemPrompt(vocab);
    const juce::String user = taggerBatchText(paths, rows, folder);
    settings.ensureKey(provider);
    const juce::String key = settings.key(provider);

    juce::String reply, error;
    AiCallResult call;
    AiCallLimits limits;
    limits.caller = ModelCaller::tagger;
    if (! callModel(provider, key, modelId, system, user, reply, error, call, nullptr, limits))
    {
        report << sep << "failed after " << juce::String(call.elapsedMs / 1000.0, 1)
               << " s: " << error.upToFirstOccurrenceOf("\n", false, false);
        diagnostics::log(report);
        return report;
    }

    const auto answers = readTaggerReply(reply, n, vocab);
    int answered = 0, genreOn = 0, styleOn = 0, corrected = 0;
    for (int k = 0; k < n && k < (int) answers.size(); ++k)
    {
        if (! answerSaysAnything(answers[(size_t) k]))
            continue;
        library::SampleTags copy = rows[(size_t) k];
        copy.applyAnswer(answers[(size_t) k]);
        ++answered;
        if (copy.genre.value)
            ++genreOn;
        if (! copy.styleWords().empty())
            ++styleOn;
        corrected += draftFieldsAnswered(answers[(size_t) k]);
    }

    report << sep << juce::String(call.elapsedMs / 1000.0, 1) << " s" << sep << juce::String(reply.length())
           << " reply chars (prompt " << juce::String(user.length()) << " + system " << juce::String(system.length())
           << ")" << sep << "answered " << answered << " of " << n << sep << "genre on " << genreOn << sep
           << "style on " << styleOn << sep << "corrected " << corrected << " draft fields";
    diagnostics::log(report);
    return report;
}
} // namespace corvel::ui
