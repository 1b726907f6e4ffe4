#include "GluedReading.h"
#include "WordSieve.h"

#include "corvel/library/CanonicalWords.h"
#include "corvel/library/WordTables.h"

#include <optional>
#include <tuple>
#include <unordered_map>

namespace corvel::library
{
namespace
{
// What a lower-cased word can do in the four passes, one GluedPass bit each: `word` when it is
// one of the pass's own words, `part` when it also takes part in a reading of two words (hand of
// hand clap, one of one shot, lo of lo fi). Tokens hold no separator, so their lower-cased form is
// already the folded form the style and genre tables are keyed by.
struct WordRoles
{
    uint8_t word = 0, part = 0;
};

using RoleMap = std::unordered_map<std::string, WordRoles>;

RoleMap makeWordRoles()
{
    RoleMap map;
    auto add = [&](std::string_view w, GluedPass pass, bool ownWord) {
        auto& roles = map[normaliseWord(w)];
        roles.part |= pass;
        if (ownWord)
            roles.word |= pass;
    };
    for (const auto& w : kLoopWords)
        add(w, kKindPass, true);
    for (const auto& w : kOneShotWords)
        add(w, kKindPass, true);
    add("one", kKindPass, false);
    for (const auto& iw : kInstrumentWords)
        add(iw.word, kInstrumentPass, true);
    for (const auto& m : kMelodicWords)
        add(m.word, kInstrumentPass, true);
    for (const auto& w : kChordWords)
        add(w, kInstrumentPass, true);
    for (const auto& p : kInstrumentPhrases)
    {
        add(p.first, kInstrumentPass, false);
        add(p.second, kInstrumentPass, false);
    }
    for (const auto& w : kStyleWords)
        add(w, kStylePass, true);
    for (const auto& s : kStyleSynonyms)
        add(s.synonym, kStylePass, true);
    add("lo", kStylePass, false);
    add("fi", kStylePass, false);
    for (const auto& g : kGenres)
        add(g, kGenrePass, true);
    for (const auto& a : kGenreAliases)
        add(a.alias, kGenrePass, true);
    return map;
}

// Built once, under thread-safe static initialisation, and read-only afterwards.
WordRoles rolesOf(std::string_view word)
{
    static const RoleMap roles = makeWordRoles();
    // Most glued tokens' letters are no word at all (take, vol, bpm, custom).
    static const WordSieve sieve = [] {
        WordSieve sift;
        for (const auto& entry : roles)
            sift.add(entry.first);
        return sift;
    }();
    if (! sieve.mayHold(word))
        return {};
    const auto it = roles.find(std::string(word));
    return it == roles.end() ? WordRoles{} : it->second;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where the letters of a glued token stand in its lower-cased form, [first, end); empty when the
// token is not one run of the letters a to z with digits before it, after it or both.
std::pair<size_t, size_t> gluedSpan(std::string_view w)
{
    constexpr std::pair<size_t, size_t> none{ 0, 0 };
    if (w.empty() || (! isDigit(w.front()) && ! isDigit(w.back())))
        return none; // most words: digits neither lead nor end them
    auto isLetter = [](char c) { return c >= 'a' && c <= 'z'; };
    size_t first = 0;
    while (first < w.size() && isDigit(w[first]))
        ++first;
    size_t end = first;
    while (end < w.size() && isLetter(w[end]))
        ++end;
    size_t last = end;
    while (last < w.size() && isDigit(w[last]))
        ++last;
    const bool glued = last == w.size() && end > first && (first > 0 || end < w.size());
    return glued ? std::pair{ first, end } : none;
}
} // namespace

std::optional<Token> gluedLetters(const Token& token)
{
    const auto& w = token.second;
    const auto [first, end] = gluedSpan(w);
    if (end == first || rolesOf(w).word != 0)
        return std::nullopt;
    return Token{ token.first.substr(first, end - first), w.substr(first, end - first) };
}

uint8_t GluedReading::passesLettersReach()
{
    if (mode == GluedTokens::ignored)
        return 0;
    if (! reachKnown)
    {
        reachKnown = true;
        auto look = [this](const TokenList& words, size_t i, bool& glued) {
            const auto& w = words[i].second;
            if (w.size() < 2 || ! (isDigit(w.front()) || isDigit(w.back())))
                return;
            if (const auto [first, end] = gluedSpan(w); end > first)
                if (const auto part = rolesOf(std::string_view(w).substr(first, end - first)).part; part != 0)
                    if (rolesOf(w).word == 0) // tb303 stays the acid word it is whole
                    {
                        reach |= part;
                        glued = true;
                    }
        };
        for (auto [words, marks, glued] :
             { std::tuple{ &file, fileMarks, &gluedInFile }, std::tuple{ &folders, folderMarks, &gluedInFolders } })
        {
            // With the tokenizer's marks only the marked tokens (and any past the 64th) are looked at.
            const size_t unmarked = marked ? std::min<size_t>(words->size(), 64) : 0;
            for (uint64_t m = marks; marked && m != 0; m &= m - 1)
                look(*words, size_t(__builtin_ctzll(m)), *glued);
            for (size_t i = unmarked; i < words->size(); ++i)
                look(*words, i, *glued);
        }
    }
    return reach;
}

std::pair<const TokenList*, const TokenList*> GluedReading::lists()
{
    // Only a list that holds a glued token with something to say is read again; the other is
    // passed as it stands.
    if (! built)
    {
        built = true;
        for (auto [words, out, glued] :
             { std::tuple{ &file, &read.file, gluedInFile }, std::tuple{ &folders, &read.folders, gluedInFolders } })
        {
            if (! glued)
                continue;
            out->reserve(words->size());
            for (const auto& t : *words)
            {
                auto letters = gluedLetters(t);
                out->push_back(letters ? std::move(*letters) : t);
            }
        }
    }
    return { gluedInFile ? &read.file : &file, gluedInFolders ? &read.folders : &folders };
}
} // namespace corvel::library
