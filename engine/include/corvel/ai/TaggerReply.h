#pragma once
// How the AI tagger and its bench read a model's reply to one batch: one answer per file, and
// the two counts they report of each answer. Pure functions; any thread may call them.

#include "corvel/library/TagAnswer.h"
#include "corvel/library/UserVocab.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace corvel::ui
{
/** Exactly `count` answers; answer i is file number i + 1 of the batch. */
std::vector<corvel::library::TagAnswer> readTaggerReply(const juce::String& reply, int count,
                                                        const corvel::library::UserVocab& vocab);

/** The answer says something about its file: a field set or at least one style word. */
bool answerSaysAnything(const corvel::library::TagAnswer& answer);

/** The parser's draft fields the answer speaks to: kind, tempo, key (root and scale count once)
    and instrument, 0 to 4. */
int draftFieldsAnswered(const corvel::library::TagAnswer& answer);
} // namespace corvel::ui
