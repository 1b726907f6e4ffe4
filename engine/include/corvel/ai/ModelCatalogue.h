#pragma once
// The fixed list of models each provider offers in the pickers, and the default model of each job.

#include "corvel/ai/Providers.h"

namespace corvel::ui
{
/** The job a model serves. */
enum class Job : int
{
    tagger = 0,  // "TAG MODEL"
    producer = 1 // "AI MODEL"
};

struct ModelChoice
{
    const char* id;    // the exact API model id
    const char* label; // a short description shown beside it
    bool needsIdCheck; // served only to accounts that passed the provider's identity check
};

/** provider × 2 + job: the slot of a model in the settings record. */
int modelSlot(AiProvider provider, Job job);

/** The provider's models in picker order; empty for an unknown provider. */
juce::Array<ModelChoice> modelCatalogue(AiProvider provider);

/** The tagger gets the last model that needs no ID check, the producer the middle one (never the
    last when there are two or more); empty for a provider without a catalogue. */
const char* defaultModel(AiProvider provider, Job job);
} // namespace corvel::ui
