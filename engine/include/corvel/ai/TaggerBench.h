#pragma once
// Measures how well a model tags: one batch of up to 60 files of a folder goes out with the
// tagger's own prompt and batch text, and a one-line report of time, size and yield comes back.
// Nothing is stored and no library is touched.

#include "corvel/ai/AiSettings.h"
#include "corvel/library/UserVocab.h"

#include <juce_core/juce_core.h>

namespace corvel::ui
{
/** Runs on the caller's thread and blocks for one model call. A blank model means the settings'
    tagger model. */
juce::String benchTagger(const juce::String& folder, AiSettings& settings, const juce::String& model,
                         const library::UserVocab& vocab);
} // namespace corvel::ui
