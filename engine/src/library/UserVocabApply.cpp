#include "corvel/library/CanonicalWords.h"
#include "corvel/library/SampleTags.h"
#include "corvel/library/UserVocab.h"
#include "corvel/library/VocabMatcher.h"
#include "corvel/library/Voicing.h"

namespace corvel::library
{
namespace
{
// Automatic steps fill only fields that hold nothing and that the musician has not claimed.
template <typename T>
bool isOpen(const TagField<T>& f)
{
    return ! f.value && ! f.isUserSet();
}

template <typename T>
void fill(TagField<T>& f, T value, float confidence, TagSource source)
{
    f.value = std::move(value);
    f.confidence = confidence;
    f.source = source;
}

bool applyInstrument(SampleTags& row, const UserInstrument& entry, const WordHit& hit)
{
    bool changed = false;
    if (isOpen(row.instrument))
    {
        fill(row.instrument, entry.parent, hit.confidence, hit.source);
        changed = true;
        if (isOpen(row.voicing))
            if (const auto v = voicingOf(entry.parent))
                fill(row.voicing, v->voicing, v->confidence, hit.source);
    }
    if (row.instrument.value == entry.parent && isOpen(row.userInstrument))
    {
        fill(row.userInstrument, entry.name, hit.confidence, hit.source);
        changed = true;
    }
    return changed;
}

bool applyWord(SampleTags& row, const UserWord& word, const WordHit& hit)
{
    bool changed = false;
    if (word.genre && isOpen(row.genre))
    {
        fill(row.genre, *word.genre, hit.confidence, hit.source);
        changed = true;
    }
    if (word.genre2 && isOpen(row.genre2) && row.genre.value != word.genre2)
    {
        fill(row.genre2, *word.genre2, hit.confidence, hit.source);
        changed = true;
    }
    if (! word.style.empty() && ! row.style.isUserSet())
    {
        auto words = row.styleWords();
        words.insert(words.end(), word.style.begin(), word.style.end());
        auto text = styleText(words);
        if (! row.style.value)
        {
            if (! text.empty())
            {
                fill(row.style, std::move(text), hit.confidence, hit.source);
                changed = true;
            }
        }
        else if (! text.empty() && text != *row.style.value)
        {
            row.style.value = std::move(text);
            changed = true;
        }
    }
    return changed;
}
} // namespace

bool SampleTags::applyUserVocab(const UserVocab& vocab)
{
    return ! vocab.empty() && ! path.empty() && applyUserVocab(vocab, tokenizePath(path));
}

namespace
{
// The vocabulary's steps on a row, wherever the hits of its entries come from.
template <typename HitOfInstrument, typename HitOfWord>
bool applyHits(SampleTags& row, const UserVocab& vocab, HitOfInstrument instrumentHit, HitOfWord wordHit)
{
    bool changed = false;

    // Only the first of the musician's instruments found in the path applies.
    for (size_t i = 0; i < vocab.instruments.size(); ++i)
    {
        const auto hit = instrumentHit(i);
        if (! hit.found)
            continue;
        changed = applyInstrument(row, vocab.instruments[i], hit);
        break;
    }
    for (size_t i = 0; i < vocab.words.size(); ++i)
    {
        const auto hit = wordHit(i);
        if (hit.found)
            changed = applyWord(row, vocab.words[i], hit) || changed;
    }
    return changed;
}
} // namespace

bool SampleTags::applyUserVocab(const UserVocab& vocab, const PathTokens& tokens)
{
    if (vocab.empty() || path.empty())
        return false;
    return applyHits(
        *this, vocab, [&](size_t i) { return locateEntry(tokens, vocab.instruments[i]); },
        [&](size_t i) { return locateEntry(tokens, vocab.words[i]); });
}

bool SampleTags::applyUserVocab(const VocabMatcher& matcher, const PathTokens& tokens)
{
    const auto& vocab = matcher.vocab();
    if (vocab.empty() || path.empty())
        return false;
    const auto hits = matcher.locate(tokens);
    const size_t words = vocab.instruments.size();
    return applyHits(
        *this, vocab, [&](size_t i) { return hits[i]; }, [&](size_t i) { return hits[words + i]; });
}

bool SampleTags::dropStaleUserInstrument(const UserVocab& vocab)
{
    if (! userInstrument.value)
        return false;
    const auto* entry = vocab.findInstrument(*userInstrument.value);
    if (entry && instrument.value == entry->parent)
        return false;
    userInstrument = {};
    return true;
}
} // namespace corvel::library
