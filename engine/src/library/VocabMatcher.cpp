#include "corvel/library/VocabMatcher.h"

namespace corvel::library
{
namespace
{
constexpr WordHit kFileHit{ true, TagSource::filename, 0.85f };
constexpr WordHit kFolderHit{ true, TagSource::folder, 0.7f };
} // namespace

VocabMatcher::VocabMatcher(const UserVocab& vocab) : words(vocab)
{
    uint32_t entry = 0;
    auto add = [this](const std::string& word, uint32_t e) {
        if (word.empty())
            return; // an empty word matches nothing
        auto& list = entriesOf[word];
        if (list.empty() || list.back() != e)
            list.push_back(e);
        if (lengths.size() <= word.size())
            lengths.resize(word.size() + 1, false);
        lengths[word.size()] = true;
    };
    for (const auto& i : vocab.instruments)
    {
        add(i.name, entry);
        for (const auto& a : i.aliases)
            add(a, entry);
        ++entry;
    }
    for (const auto& w : vocab.words)
    {
        add(w.name, entry);
        for (const auto& a : w.aliases)
            add(a, entry);
        ++entry;
    }
}

void VocabMatcher::markWord(const std::string& word, const WordHit& hit, std::vector<WordHit>& hits) const
{
    if (word.size() >= lengths.size() || ! lengths[word.size()])
        return;
    if (const auto it = entriesOf.find(word); it != entriesOf.end())
        for (const uint32_t e : it->second)
            if (! hits[e].found)
                hits[e] = hit;
}

void VocabMatcher::mark(const TokenList& list, const WordHit& hit, std::vector<WordHit>& hits) const
{
    // As tokensContain: a word equal to a token, or to a token and the next one written together.
    std::string joined;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& t = list[i].second;
        if (t.empty())
            continue;
        markWord(t, hit, hits);
        if (i + 1 == list.size())
            continue;
        const auto& next = list[i + 1].second;
        const size_t size = t.size() + next.size();
        if (size < lengths.size() && lengths[size])
        {
            joined.assign(t).append(next);
            markWord(joined, hit, hits);
        }
    }
}

std::vector<WordHit> VocabMatcher::locate(const PathTokens& tokens) const
{
    std::vector<WordHit> hits(words.instruments.size() + words.words.size());
    if (entriesOf.empty())
        return hits;
    mark(tokens.file, kFileHit, hits); // the file name beats the folders
    mark(tokens.folders, kFolderHit, hits);
    return hits;
}
} // namespace corvel::library
