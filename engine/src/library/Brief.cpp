#include "corvel/library/Brief.h"

#include "corvel/library/CanonicalWords.h"
#include "corvel/library/NameParser.h"
#include "corvel/library/Tokens.h"
#include "corvel/library/WordTables.h"

#include <algorithm>

namespace corvel::library
{
namespace
{
void addOnce(std::vector<std::string>& list, const std::string& word)
{
    if (std::find(list.begin(), list.end(), word) == list.end())
        list.push_back(word);
}

bool isScaleName(std::string_view word)
{
    return std::find(std::begin(kScales), std::end(kScales), word) != std::end(kScales);
}

bool allDigits(const std::string& s)
{
    return ! s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string lowered(std::string s)
{
    for (auto& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

bool wordInBrief(const TokenList& tokens, const UserWord& w)
{
    if (tokensContain(tokens, w.name))
        return true;
    return std::any_of(w.aliases.begin(), w.aliases.end(),
                       [&tokens](const std::string& a) { return tokensContain(tokens, a); });
}

// Takes out of styleWords what a concept word explained: its name and aliases, and both halves
// of two adjacent tokens that spell one of them.
void dropExplainedWords(const TokenList& tokens, const UserWord& w, std::vector<std::string>& styleWords)
{
    std::vector<std::string> explained = entryWords(w);
    for (size_t i = 0; i + 1 < tokens.size(); ++i)
        for (const auto& word : entryWords(w))
            if (tokens[i].second + tokens[i + 1].second == word)
            {
                explained.push_back(tokens[i].second);
                explained.push_back(tokens[i + 1].second);
            }
    styleWords.erase(std::remove_if(styleWords.begin(), styleWords.end(),
                                    [&explained](const std::string& s) {
                                        return std::find(explained.begin(), explained.end(), s) != explained.end();
                                    }),
                     styleWords.end());
}
} // namespace

bool isBriefStopWord(std::string_view word)
{
    return std::find(std::begin(kBriefStopWords), std::end(kBriefStopWords), word) != std::end(kBriefStopWords);
}

Target parseBriefWords(std::string_view brief)
{
    Target t;
    const auto tokens = tokenize(std::string(brief));
    if (const auto bpm = tempoFromWords(tokens); bpm.value)
        t.bpm = bpm.value;
    const auto key = keyFromWords(tokens);
    t.root = key.root.value;
    t.scale = key.scale.value;
    const auto rootWord = t.root ? std::optional<std::string>(lowered(*t.root)) : std::nullopt;

    for (const auto& token : tokens)
    {
        const auto& w = token.second;
        if (w.empty() || isBriefStopWord(w))
            continue;
        if (auto g = canonicalGenre(w); ! g.empty())
        {
            if (! t.genre)
            {
                t.genre = std::move(g);
                continue;
            }
            if (! t.genre2 && *t.genre != g)
            {
                t.genre2 = std::move(g);
                continue;
            }
        }
        if (allDigits(w) || w == rootWord || isScaleName(w))
            continue;
        if (auto s = canonicalStyle(w); ! s.empty())
            addOnce(t.styleTags, s);
        else
            addOnce(t.styleWords, w);
    }
    return t;
}

Target parseTarget(std::string_view brief, const UserVocab& vocab)
{
    auto t = parseBriefWords(brief);
    if (vocab.words.empty())
        return t;
    const auto tokens = tokenize(std::string(brief));
    for (const auto& w : vocab.words)
    {
        if (! wordInBrief(tokens, w))
            continue;
        if (w.genre)
        {
            if (! t.genre)
                t.genre = w.genre;
            else if (! t.genre2 && w.genre != t.genre)
                t.genre2 = w.genre;
        }
        if (w.genre2 && ! t.genre2 && t.genre != w.genre2)
            t.genre2 = w.genre2;
        for (const auto& s : w.style)
            addOnce(t.styleTags, s);
        if (! t.bpm && (w.bpmLow || w.bpmHigh))
        {
            const int64_t low = w.bpmLow ? *w.bpmLow : *w.bpmHigh;
            const int64_t high = w.bpmHigh ? *w.bpmHigh : *w.bpmLow;
            t.bpm = int32_t((low + high) / 2);
        }
        dropExplainedWords(tokens, w, t.styleWords);
    }
    return t;
}
} // namespace corvel::library
