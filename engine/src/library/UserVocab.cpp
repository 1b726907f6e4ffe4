#include "corvel/library/UserVocab.h"

#include "corvel/library/CanonicalWords.h"
#include "corvel/library/WordTables.h"

#include <algorithm>

namespace corvel::library
{
namespace
{
constexpr const char* kEmptyWord = "a word needs at least one letter or digit";
constexpr const char* kOneOfTheEighteen = "that is one of the eighteen instruments";
constexpr const char* kParserInstrument = "the parser already reads that word as an instrument";
constexpr const char* kAlreadyGenre = "that is already a genre";
constexpr const char* kAlreadyStyle = "that is already a style word";
constexpr const char* kScaleWord = "that is a mood";
constexpr const char* kAlreadyYours = "that word is already yours";
constexpr const char* kNeedsParent = "an instrument of yours sits under one of the eighteen";
constexpr const char* kNeedsAttribute = "a word of yours is made of at least one genre, style word or tempo";

template <typename Entry>
bool named(const Entry& e, std::string_view word)
{
    if (e.name == word)
        return true;
    return std::find(e.aliases.begin(), e.aliases.end(), word) != e.aliases.end();
}

template <typename Entry>
const Entry* firstNamed(const std::vector<Entry>& entries, std::string_view name)
{
    for (const auto& e : entries)
        if (e.name == name)
            return &e;
    return nullptr;
}

template <typename Entry>
const Entry* firstMatching(const std::vector<Entry>& entries, std::string_view word)
{
    for (const auto& e : entries)
        if (named(e, word))
            return &e;
    return nullptr;
}

template <typename Entry>
std::vector<std::string> nameAndAliases(const Entry& e)
{
    std::vector<std::string> words{ e.name };
    words.insert(words.end(), e.aliases.begin(), e.aliases.end());
    return words;
}
} // namespace

std::string wordKey(std::string_view word)
{
    std::string key;
    key.reserve(word.size());
    for (char c : word)
    {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            key += c;
        else if (c >= 'A' && c <= 'Z')
            key += char(c - 'A' + 'a');
    }
    return key;
}

const char* parserConflict(std::string_view key, int kind)
{
    for (const auto& i : kInstruments)
        if (wordKey(i.name) == key)
            return kOneOfTheEighteen;
    for (const auto& w : kInstrumentWords)
        if (w.word == key)
            return kParserInstrument;
    for (const auto& w : kMelodicWords)
        if (w.word == key)
            return kParserInstrument;
    for (const auto& p : kInstrumentPhrases)
        if (key.size() == p.first.size() + p.second.size() && key.substr(0, p.first.size()) == p.first
            && key.substr(p.first.size()) == p.second)
            return kParserInstrument;
    if (! canonicalGenre(key).empty())
        return kAlreadyGenre;
    if (kind == kConceptWord && ! canonicalStyle(key).empty())
        return kAlreadyStyle;
    for (const auto& s : kScales)
        if (s == key)
            return kScaleWord;
    return nullptr;
}

std::vector<std::string> entryWords(const UserInstrument& entry) { return nameAndAliases(entry); }

std::vector<std::string> entryWords(const UserWord& entry) { return nameAndAliases(entry); }

namespace
{
constexpr WordHit kFileHit{ true, TagSource::filename, 0.85f };
constexpr WordHit kFolderHit{ true, TagSource::folder, 0.7f };

template <typename Entry>
bool entryIn(const TokenList& list, const Entry& e)
{
    if (tokensContain(list, e.name))
        return true;
    return std::any_of(e.aliases.begin(), e.aliases.end(),
                       [&list](const std::string& a) { return tokensContain(list, a); });
}

template <typename Entry>
WordHit locate(const PathTokens& tokens, const Entry& e)
{
    if (entryIn(tokens.file, e))
        return kFileHit;
    if (entryIn(tokens.folders, e))
        return kFolderHit;
    return {};
}
} // namespace

WordHit locateWords(const PathTokens& tokens, const std::vector<std::string>& words)
{
    auto anyIn = [&words](const TokenList& list) {
        return std::any_of(words.begin(), words.end(),
                           [&list](const std::string& w) { return tokensContain(list, w); });
    };
    if (anyIn(tokens.file))
        return kFileHit;
    if (anyIn(tokens.folders))
        return kFolderHit;
    return {};
}

WordHit locateEntry(const PathTokens& tokens, const UserInstrument& entry) { return locate(tokens, entry); }

WordHit locateEntry(const PathTokens& tokens, const UserWord& entry) { return locate(tokens, entry); }

std::string UserWord::describe() const
{
    std::string text;
    auto add = [&text](const std::string& part) {
        if (! text.empty())
            text += " + ";
        text += part;
    };
    if (genre)
        add(*genre);
    if (genre2)
        add(*genre2);
    for (const auto& s : style)
        add(s);

    if (! bpmLow && ! bpmHigh)
        return text;
    if (! text.empty())
        text += ", ";
    if (bpmLow && bpmHigh)
        text += std::to_string(*bpmLow) + "-" + std::to_string(*bpmHigh) + " bpm";
    else if (bpmLow)
        text += "from " + std::to_string(*bpmLow) + " bpm";
    else
        text += "up to " + std::to_string(*bpmHigh) + " bpm";
    return text;
}

bool UserWord::matches(const SampleTags& row) const
{
    if (! genre && ! genre2 && style.empty() && ! bpmLow && ! bpmHigh)
        return false;
    auto rowHasGenre = [&row](const std::string& g) { return row.genre.value == g || row.genre2.value == g; };
    if (genre && ! rowHasGenre(*genre))
        return false;
    if (genre2 && ! rowHasGenre(*genre2))
        return false;
    // Every word is tested against every row of the library (counts, chips, digests): the row's
    // style is read in place, never split into copies.
    for (const auto& s : style)
        if (! row.hasStyleWord(s))
            return false;
    if (bpmLow || bpmHigh)
    {
        if (! row.bpm.value)
            return false;
        if (bpmLow && *bpmLow > *row.bpm.value)
            return false;
        if (bpmHigh && *bpmHigh < *row.bpm.value)
            return false;
    }
    return true;
}

std::string UserVocab::checkName(std::string_view word, int kind) const
{
    const auto key = wordKey(word);
    if (key.empty())
        return kEmptyWord;
    if (const char* conflict = parserConflict(key, kind))
        return conflict;
    if (matchInstrument(key) || matchWord(key))
        return kAlreadyYours;
    return {};
}

std::vector<std::string> UserVocab::cleanAliases(const std::vector<std::string>& aliases, std::string_view name,
                                                 int kind) const
{
    std::vector<std::string> kept;
    for (const auto& alias : aliases)
    {
        auto key = wordKey(alias);
        if (key.empty() || key == name || std::find(kept.begin(), kept.end(), key) != kept.end()
            || parserConflict(key, kind) || matchInstrument(key) || matchWord(key))
            continue;
        kept.push_back(std::move(key));
    }
    return kept;
}

std::string UserVocab::addInstrument(UserInstrument entry)
{
    entry.name = wordKey(entry.name);
    if (auto refusal = checkName(entry.name, kInstrumentName); ! refusal.empty())
        return refusal;
    if (entry.parent < 0 || entry.parent >= kInstrumentCount)
        return kNeedsParent;
    entry.aliases = cleanAliases(entry.aliases, entry.name, kInstrumentName);
    instruments.push_back(std::move(entry));
    return {};
}

std::string UserVocab::addWord(UserWord entry)
{
    entry.name = wordKey(entry.name);
    if (auto refusal = checkName(entry.name, kConceptWord); ! refusal.empty())
        return refusal;

    auto canonical = [](std::optional<std::string>& g) {
        if (g)
            g = canonicalGenre(*g);
        if (g && g->empty())
            g.reset();
    };
    canonical(entry.genre);
    canonical(entry.genre2);
    if (entry.genre2 && entry.genre2 == entry.genre)
        entry.genre2.reset();

    std::vector<std::string> styles;
    for (const auto& w : entry.style)
    {
        auto s = canonicalStyle(w);
        if (! s.empty() && std::find(styles.begin(), styles.end(), s) == styles.end())
            styles.push_back(std::move(s));
    }
    entry.style = std::move(styles);

    if (entry.bpmLow && entry.bpmHigh && *entry.bpmLow > *entry.bpmHigh)
        std::swap(entry.bpmLow, entry.bpmHigh);
    for (auto* bound : { &entry.bpmLow, &entry.bpmHigh })
        if (*bound && **bound <= 0)
            bound->reset();

    if (! entry.genre && ! entry.genre2 && entry.style.empty() && ! entry.bpmLow && ! entry.bpmHigh)
        return kNeedsAttribute;
    entry.aliases = cleanAliases(entry.aliases, entry.name, kConceptWord);
    words.push_back(std::move(entry));
    return {};
}

bool UserVocab::remove(std::string_view word)
{
    const auto key = wordKey(word);
    const auto before = instruments.size() + words.size();
    instruments.erase(std::remove_if(instruments.begin(), instruments.end(),
                                     [&key](const UserInstrument& e) { return e.name == key; }),
                      instruments.end());
    words.erase(std::remove_if(words.begin(), words.end(), [&key](const UserWord& e) { return e.name == key; }),
                words.end());
    return instruments.size() + words.size() < before;
}

const UserInstrument* UserVocab::findInstrument(std::string_view name) const { return firstNamed(instruments, name); }

const UserWord* UserVocab::findWord(std::string_view name) const { return firstNamed(words, name); }

const UserInstrument* UserVocab::matchInstrument(std::string_view word) const
{
    return firstMatching(instruments, word);
}

const UserWord* UserVocab::matchWord(std::string_view word) const { return firstMatching(words, word); }

std::vector<const UserInstrument*> UserVocab::instrumentsUnder(int instrument) const
{
    std::vector<const UserInstrument*> out;
    for (const auto& e : instruments)
        if (e.parent == instrument)
            out.push_back(&e);
    return out;
}
} // namespace corvel::library
