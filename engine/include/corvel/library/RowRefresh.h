#pragma once
// Bringing every stored row up to the current name parser and the musician's vocabulary, as the
// library's load and every vocabulary change do, in place and spread over the machine's cores.

#include "corvel/library/SampleTags.h"
#include "corvel/library/UserVocab.h"

#include <cstddef>
#include <vector>

namespace corvel::library
{
enum class RefreshSteps
{
    nameAndVocabulary, // refreshFromName, applyUserVocab, dropStaleUserInstrument (the load)
    vocabulary,        // applyUserVocab, dropStaleUserInstrument (a vocabulary change)
};

/** Runs the steps on every row, each row's path read into words once for all of them; how many
    rows changed. The rows end exactly as the index's upsert of refreshed copies would leave
    them: a user instrument the musician set survives dropStaleUserInstrument, as the merge keeps
    every field the musician set. The rows are shared out among worker threads, and the call
    returns when all are done; the vocabulary is only read. */
size_t refreshRows(std::vector<SampleTags>& rows, const UserVocab& vocab, RefreshSteps steps);
} // namespace corvel::library
