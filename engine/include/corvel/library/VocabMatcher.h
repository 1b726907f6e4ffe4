#pragma once
// The musician's words gathered once for looking up many paths, a whole library at a time: which
// entries a path's words name, with one lookup per word and per pair of neighbouring words rather
// than every entry searched for in turn. It finds exactly what locateEntry finds for each entry.

#include "corvel/library/UserVocab.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvel::library
{
class VocabMatcher
{
public:
    /** Keeps a reference: the vocabulary must outlive the matcher and stay as it is. */
    explicit VocabMatcher(const UserVocab& vocab);

    const UserVocab& vocab() const { return words; }

    /** locateEntry of every entry, the instruments first and then the words, in stored order. */
    std::vector<WordHit> locate(const PathTokens& tokens) const;

private:
    void mark(const TokenList& list, const WordHit& hit, std::vector<WordHit>& hits) const;
    void markWord(const std::string& word, const WordHit& hit, std::vector<WordHit>& hits) const;

    const UserVocab& words;
    std::unordered_map<std::string, std::vector<uint32_t>> entriesOf; // name or alias -> entries
    std::vector<bool> lengths;                                        // lengths some name or alias has
};
} // namespace corvel::library
