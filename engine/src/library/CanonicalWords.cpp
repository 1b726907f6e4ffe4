#include "corvel/library/CanonicalWords.h"

#include "corvel/library/WordTables.h"

#include "WordSieve.h"

#include <cctype>
#include <unordered_map>

namespace corvel::library
{
namespace
{
bool isFoldedAway(char c) { return c == ' ' || c == '&' || c == '-' || c == '_'; }

char lower(char c) { return char(std::tolower((unsigned char) c)); }

// Compares a folded key with the folded form of a table entry without building that form. The
// tables hold plain ASCII, so lowering them needs no call into the C library.
bool foldsTo(std::string_view entry, std::string_view key)
{
    size_t k = 0;
    for (char c : entry)
    {
        if (isFoldedAway(c))
            continue;
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (k == key.size() || c != key[k])
            return false;
        ++k;
    }
    return k == key.size();
}

// The genre and style lookups run for every word of every sample name, so their tables are also
// kept as maps from folded key to entry, built once (thread-safe static initialisation) and
// read-only afterwards. The first entry of a key wins, as in a scan of the list.
using FoldedIndex = std::unordered_map<std::string, std::string_view>;

template <typename Entries, typename Key, typename Value>
FoldedIndex foldedIndex(const Entries& entries, Key key, Value value)
{
    FoldedIndex index;
    for (const auto& e : entries)
        index.emplace(normaliseWord(key(e)), value(e));
    return index;
}

std::string lookUp(const FoldedIndex& index, const std::string& key)
{
    const auto it = key.empty() ? index.end() : index.find(key);
    return it == index.end() ? std::string() : std::string(it->second);
}

const FoldedIndex& genreIndex()
{
    auto same = [](std::string_view w) { return w; };
    static const FoldedIndex index = foldedIndex(kGenres, same, same);
    return index;
}

const FoldedIndex& styleIndex()
{
    auto same = [](std::string_view w) { return w; };
    static const FoldedIndex index = foldedIndex(kStyleWords, same, same);
    return index;
}

const FoldedIndex& synonymIndex()
{
    static const FoldedIndex index = foldedIndex(
        kStyleSynonyms, [](const StyleSynonym& s) { return s.synonym; }, [](const StyleSynonym& s) { return s.style; });
    return index;
}

std::string listedGenre(std::string_view text) { return lookUp(genreIndex(), normaliseWord(text)); }

const FoldedIndex& genreAliasIndex()
{
    // The aliases are plain lower-case words, so their folded keys are the aliases themselves.
    static const FoldedIndex index = foldedIndex(
        kGenreAliases, [](const GenreAlias& a) { return a.alias; }, [](const GenreAlias& a) { return a.genre; });
    return index;
}

std::string_view entryOf(const FoldedIndex& index, const std::string& key)
{
    const auto it = index.find(key);
    return it == index.end() ? std::string_view() : it->second;
}

// The entry of the first table that has the key, the sieve turning most keys away unhashed.
std::string_view entryOfEither(const WordSieve& sieve, const FoldedIndex& first, const FoldedIndex& second,
                               const std::string& key)
{
    if (key.empty() || ! sieve.mayHold(key))
        return {};
    if (const auto entry = entryOf(first, key); ! entry.empty())
        return entry;
    return entryOf(second, key);
}

template <typename... Index>
WordSieve sieveOf(const Index&... indices)
{
    WordSieve sieve;
    for (const FoldedIndex* index : { &indices... })
        for (const auto& entry : *index)
            sieve.add(entry.first);
    return sieve;
}
} // namespace

std::string normaliseWord(std::string_view text)
{
    std::string key;
    key.reserve(text.size());
    for (char c : text)
        if (! isFoldedAway(c))
            key += lower(c);
    return key;
}

std::string matchListed(const std::string_view* list, size_t count, std::string_view text)
{
    const auto key = normaliseWord(text);
    if (key.empty())
        return {};
    for (size_t i = 0; i < count; ++i)
        if (foldsTo(list[i], key))
            return std::string(list[i]);
    return {};
}

std::string genreAlias(std::string_view foldedKey) { return lookUp(genreAliasIndex(), std::string(foldedKey)); }

std::string_view genreOfToken(const std::string& lowered)
{
    static const WordSieve sieve = sieveOf(genreIndex(), genreAliasIndex());
    return entryOfEither(sieve, genreIndex(), genreAliasIndex(), lowered);
}

std::string_view styleOfToken(const std::string& lowered)
{
    static const WordSieve sieve = sieveOf(styleIndex(), synonymIndex());
    return entryOfEither(sieve, styleIndex(), synonymIndex(), lowered);
}

std::string canonicalGenre(std::string_view text)
{
    if (auto g = listedGenre(text); ! g.empty())
        return g;
    const auto key = normaliseWord(text);
    if (key.empty())
        return {};
    if (auto g = genreAlias(key); ! g.empty())
        return g;

    // A single word gives the same keys again below, which have just failed.
    constexpr std::string_view kSeparators = " &+-/_";
    if (text.find_first_of(kSeparators) == std::string_view::npos)
        return {};
    const auto words = splitAtAny(text, kSeparators);
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (auto g = listedGenre(words[i] + words[i + 1]); ! g.empty())
            return g;
    for (const auto& w : words)
        if (auto g = listedGenre(w); ! g.empty())
            return g;
    for (size_t i = 0; i + 1 < words.size(); ++i)
        if (auto g = genreAlias(normaliseWord(words[i] + words[i + 1])); ! g.empty())
            return g;
    for (const auto& w : words)
        if (auto g = genreAlias(normaliseWord(w)); ! g.empty())
            return g;
    return {};
}

std::string canonicalStyle(std::string_view word)
{
    const auto key = normaliseWord(word);
    if (auto s = lookUp(styleIndex(), key); ! s.empty())
        return s;
    return lookUp(synonymIndex(), key);
}

std::string styleText(const std::vector<std::string>& words)
{
    constexpr size_t kMaxStyleWords = 5;
    std::vector<std::string> taken;
    for (const auto& w : words)
    {
        if (taken.size() == kMaxStyleWords)
            break;
        auto s = canonicalStyle(w);
        if (s.empty())
            continue;
        bool seen = false;
        for (const auto& t : taken)
            seen = seen || t == s;
        if (! seen)
            taken.push_back(std::move(s));
    }
    std::string text;
    for (const auto& t : taken)
    {
        if (! text.empty())
            text += ' ';
        text += t;
    }
    return text;
}

std::vector<std::string> splitAtAny(std::string_view text, std::string_view separators)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size())
    {
        auto end = text.find_first_of(separators, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

std::vector<std::string> splitWords(std::string_view text) { return splitAtAny(text, " "); }

int instrumentIndex(std::string_view name)
{
    auto underscored = [](char c) { return c == ' ' || c == '-' || c == '/' ? '_' : c; };
    std::string key;
    key.reserve(name.size());
    for (char c : name)
        key += underscored(lower(c));
    const auto first = key.find_first_not_of('_');
    if (first == std::string::npos)
        return -1;
    key = key.substr(first, key.find_last_not_of('_') - first + 1);

    for (int i = 0; i < kInstrumentCount; ++i)
    {
        const auto n = kInstruments[i].name;
        bool same = n.size() == key.size();
        for (size_t c = 0; same && c < n.size(); ++c)
            same = underscored(n[c]) == key[c];
        if (same)
            return i;
    }
    return -1;
}

std::string_view scaleFamily(std::string_view scale)
{
    return scale == "major" || scale == "mixolydian" ? "major" : "minor";
}

int pitchClass(std::string_view note)
{
    if (note.empty())
        return -1;
    static constexpr int kLetterClass[] = { 9, 11, 0, 2, 4, 5, 7 }; // A to G
    const char letter = char(std::toupper((unsigned char) note[0]));
    if (letter < 'A' || letter > 'G')
        return -1;
    const int pc = kLetterClass[letter - 'A'];
    if (note.size() == 1)
        return pc;
    if (note[1] == '#')
        return (pc + 1) % 12;
    if (note[1] == 'b')
        return (pc + 11) % 12;
    return -1;
}

std::string_view kindName(int kind) { return kind != 0 ? "one-shot" : "loop"; }
} // namespace corvel::library
