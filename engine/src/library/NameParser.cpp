#include "corvel/library/NameParser.h"

#include "GluedReading.h"
#include "WordSieve.h"
#include "corvel/library/CanonicalWords.h"
#include "corvel/library/Voicing.h"
#include "corvel/library/WordTables.h"

#include <algorithm>
#include <type_traits>
#include <unordered_map>

namespace corvel::library
{
namespace
{
constexpr float kStrong = 0.95f;
constexpr float kBareTempo = 0.6f;
constexpr float kMixedKind = 0.6f;
constexpr int kMinTempo = 50, kMaxTempo = 200, kMaxBareTempo = 178;
constexpr int32_t kKeysPiano = 12, kChords = 13, kLeads = 14, kAmbient = 16;

template <size_t N>
bool listed(const std::string_view (&list)[N], std::string_view word)
{
    return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view s) { return ! s.empty() && std::all_of(s.begin(), s.end(), isDigit); }

// The value of a run of digits, capped so that a long run cannot overflow.
int digitsValue(std::string_view s)
{
    int n = 0;
    for (char c : s)
        n = std::min(n * 10 + (c - '0'), 100000);
    return n;
}

// Every word of every sample name meets these passes, and nearly none is one of their words: a
// sieve of each pass's words turns those away before any compare (WordSieve.h).
template <typename... Lists>
WordSieve sieveOf(const Lists&... lists)
{
    WordSieve sieve;
    auto addAll = [&sieve](const auto& list) {
        for (const auto& entry : list)
        {
            if constexpr (std::is_convertible_v<decltype(entry), std::string_view>)
                sieve.add(entry);
            else
                sieve.add(entry.word);
        }
    };
    (addAll(lists), ...);
    return sieve;
}

const WordSieve& kindSieve()
{
    static const WordSieve sieve = [] {
        auto sift = sieveOf(kOneShotWords, kLoopWords);
        sift.add("one");
        return sift;
    }();
    return sieve;
}

const WordSieve& instrumentSieve()
{
    static const WordSieve sieve = [] {
        auto sift = sieveOf(kInstrumentWords);
        for (const auto& p : kInstrumentPhrases)
            sift.add(p.first); // the second word is looked at only after the first matched
        return sift;
    }();
    return sieve;
}

std::optional<TagField<int32_t>> kindOfList(const TokenList& words, TagSource source)
{
    bool oneShotSign = false, loopWord = false;
    for (size_t i = 0; i < words.size(); ++i)
    {
        const auto& w = words[i].second;
        if (! kindSieve().mayHold(w))
            continue;
        oneShotSign = oneShotSign || listed(kOneShotWords, w)
                      || (w == "one" && i + 1 < words.size() && words[i + 1].second == "shot");
        loopWord = loopWord || listed(kLoopWords, w);
    }
    if (loopWord)
        return tagField<int32_t>(0, oneShotSign ? kMixedKind : kStrong, source);
    if (oneShotSign)
        return tagField<int32_t>(1, kStrong, source);
    return std::nullopt;
}

// Every word of every sample name is looked up, so the 176 words (each listed once) are also
// kept as a map, built once under thread-safe static initialisation.
const std::unordered_map<std::string_view, int>& singleWords()
{
    static const auto words = [] {
        std::unordered_map<std::string_view, int> map;
        for (const auto& iw : kInstrumentWords)
            map.emplace(iw.word, iw.instrument);
        return map;
    }();
    return words;
}

// The first instrument word or two-word phrase, phrases tried first at each token.
int instrumentWordIn(const TokenList& words)
{
    for (size_t i = 0; i < words.size(); ++i)
    {
        const auto& w = words[i].second;
        if (! instrumentSieve().mayHold(w))
            continue;
        if (i + 1 < words.size())
            for (const auto& p : kInstrumentPhrases)
                if (p.first == w && p.second == words[i + 1].second)
                    return p.instrument;
        if (const auto it = singleWords().find(w); it != singleWords().end())
            return it->second;
    }
    return -1;
}

int melodicWordIn(const TokenList& words)
{
    static const WordSieve sieve = sieveOf(kMelodicWords);
    for (const auto& t : words)
        if (sieve.mayHold(t.second))
            for (const auto& m : kMelodicWords)
                if (m.word == t.second)
                    return m.instrument;
    return -1;
}

bool hasChordWord(const TokenList& words)
{
    return std::any_of(words.begin(), words.end(), [](const Token& t) { return listed(kChordWords, t.second); });
}

KeyCandidate candidate(std::string root, std::string scale, float confidence)
{
    return { std::move(root), std::move(scale), confidence, true };
}

// A lone note letter followed by a scale word, as in "C minor".
KeyCandidate letterThenScale(const TokenList& words, size_t i)
{
    const auto& w = words[i].first;
    if (w.size() != 1 || i + 1 == words.size())
        return {};
    const char letter = char(std::toupper((unsigned char) w[0]));
    if (letter < 'A' || letter > 'G')
        return {};
    const auto& next = words[i + 1].second;
    if (next == "minor" || next == "min")
        return candidate(std::string(1, letter), "minor", kStrong);
    if (next == "major" || next == "maj")
        return candidate(std::string(1, letter), "major", kStrong);
    return {};
}

std::vector<std::string> styleWordsOf(const TokenList& words)
{
    std::vector<std::string> styles;
    for (size_t i = 0; i < words.size(); ++i)
    {
        if (words[i].second == "lo" && i + 1 < words.size() && words[i + 1].second == "fi")
        {
            styles.emplace_back("lo-fi");
            ++i;
            continue;
        }
        if (const auto s = styleOfToken(words[i].second); ! s.empty())
            styles.emplace_back(s);
    }
    return styles;
}

std::vector<std::string> distinctGenres(const TokenList& words)
{
    std::vector<std::string> genres;
    for (const auto& t : words)
    {
        const auto g = genreOfToken(t.second);
        if (! g.empty() && std::find(genres.begin(), genres.end(), g) == genres.end())
            genres.emplace_back(g);
    }
    return genres;
}
} // namespace

std::optional<int> tempoWord(std::string_view word)
{
    constexpr std::string_view kBpm = "bpm";
    if (word.size() < 4)
        return std::nullopt;
    std::string_view number;
    if (word.substr(word.size() - kBpm.size()) == kBpm)
        number = word.substr(0, word.size() - kBpm.size());
    else if (word.substr(0, kBpm.size()) == kBpm)
        number = word.substr(kBpm.size());
    else
        return std::nullopt;
    if (! allDigits(number))
        return std::nullopt;
    return digitsValue(number);
}

namespace
{
// suffixKey without a copy: the suffix without its trailing digits, compared with A to Z folded.
std::string_view withoutTrailingDigits(std::string_view suffix)
{
    while (! suffix.empty() && isDigit(suffix.back()))
        suffix.remove_suffix(1);
    return suffix;
}

bool keyIs(std::string_view key, std::string_view lowerWord)
{
    if (key.size() != lowerWord.size())
        return false;
    for (size_t i = 0; i < key.size(); ++i)
    {
        const char c = key[i] >= 'A' && key[i] <= 'Z' ? char(key[i] - 'A' + 'a') : key[i];
        if (c != lowerWord[i])
            return false;
    }
    return true;
}

template <size_t N>
bool keyIsOneOf(std::string_view key, const std::string_view (&words)[N])
{
    return std::any_of(std::begin(words), std::end(words), [key](std::string_view w) { return keyIs(key, w); });
}

constexpr std::string_view kChordSuffixes[] = { "", "m", "min", "minor", "maj", "major", "sus", "dim", "aug" };
constexpr std::string_view kMinorSuffixes[] = { "m", "min", "minor" };
constexpr std::string_view kMajorSuffixes[] = { "maj", "major" };
constexpr std::string_view kRootOnlySuffixes[] = { "sus", "dim", "aug" };

bool isChordSuffixView(std::string_view suffix) { return keyIsOneOf(withoutTrailingDigits(suffix), kChordSuffixes); }
} // namespace

std::string suffixKey(std::string_view suffix)
{
    std::string key(withoutTrailingDigits(suffix));
    for (auto& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return key;
}

bool isChordSuffix(std::string_view suffix) { return isChordSuffixView(suffix); }

Accidental splitAccidental(std::string_view rest)
{
    if (! rest.empty() && rest[0] == '#')
        return { "#", std::string(rest.substr(1)) };
    if (! rest.empty() && rest[0] == 'b' && isChordSuffix(rest.substr(1)))
        return { "b", std::string(rest.substr(1)) };
    return { "", std::string(rest) };
}

KeyCandidate noteKey(std::string_view word)
{
    // Every word of every name comes here, so nothing is copied until a key is found.
    if (word.empty())
        return {};
    const char first = word[0];
    const char letter = first >= 'a' && first <= 'z' ? char(first - 'a' + 'A') : first;
    if (letter < 'A' || letter > 'G')
        return {};
    // splitAccidental of the rest, as views.
    const auto rest = word.substr(1);
    std::string_view accidental, suffix = rest;
    if (! rest.empty() && rest[0] == '#')
        accidental = rest.substr(0, 1);
    else if (! rest.empty() && rest[0] == 'b' && isChordSuffixView(rest.substr(1)))
        accidental = rest.substr(0, 1);
    suffix.remove_prefix(accidental.size());
    auto root = [&] { return std::string(1, letter) + std::string(accidental); };
    if (! suffix.empty())
    {
        const auto key = withoutTrailingDigits(suffix);
        if (keyIsOneOf(key, kMinorSuffixes))
            return candidate(root(), "minor", kStrong);
        if (keyIsOneOf(key, kMajorSuffixes))
            return candidate(root(), "major", kStrong);
        if (keyIsOneOf(key, kRootOnlySuffixes))
            return candidate(root(), "", 0.75f);
        return {};
    }
    if (! accidental.empty() && first >= 'A' && first <= 'Z')
        return candidate(root(), "", 0.6f);
    return {};
}

KeyCandidate camelotKey(std::string_view word)
{
    if (word.size() < 2 || word.size() > 3)
        return {};
    const char letter = word.back();
    const auto number = word.substr(0, word.size() - 1);
    if ((letter != 'a' && letter != 'b') || ! allDigits(number))
        return {};
    const int code = digitsValue(number);
    if (code < 1 || code > 12)
        return {};
    if (letter == 'a')
        return candidate(std::string(kCamelotMinor[code - 1]), "minor", kStrong);
    return candidate(std::string(kCamelotMajor[code - 1]), "major", kStrong);
}

namespace
{
TagField<int32_t> kindOfWords(const TokenList& file, const TokenList& folders)
{
    if (auto k = kindOfList(folders, TagSource::folder))
        return *k;
    if (auto k = kindOfList(file, TagSource::filename))
        return *k;
    return {};
}

TagField<int32_t> instrumentOfWords(const TokenList& file, const TokenList& folders)
{
    TagField<int32_t> result;
    if (const int word = instrumentWordIn(file); word >= 0)
        result = tagField<int32_t>(word, kStrong, TagSource::filename);
    else if (const int folderWord = instrumentWordIn(folders); folderWord >= 0)
        result = tagField<int32_t>(folderWord, 0.7f, TagSource::folder);
    else if (const int melodic = melodicWordIn(file); melodic >= 0)
        result = tagField<int32_t>(melodic, 0.65f, TagSource::filename);
    else if (const int folderMelodic = melodicWordIn(folders); folderMelodic >= 0)
        result = tagField<int32_t>(folderMelodic, 0.6f, TagSource::folder);

    // "Piano Chords" or "Pad Stab": a recorded chord on a keyboard, lead or pad sound.
    const auto v = result.value;
    if (v == kKeysPiano || v == kLeads || v == kAmbient)
    {
        if (hasChordWord(file))
            result = tagField<int32_t>(kChords, kStrong, TagSource::filename);
        else if (hasChordWord(folders))
            result = tagField<int32_t>(kChords, 0.8f, TagSource::folder);
    }
    return result;
}
} // namespace

TagField<int32_t> tempoFromWords(const TokenList& words)
{
    std::optional<int> remembered;
    for (size_t i = 0; i < words.size(); ++i)
    {
        const auto& w = words[i].second;
        if (const auto n = tempoWord(w); n && *n >= kMinTempo && *n <= kMaxTempo)
            return tagField<int32_t>(*n, kStrong, TagSource::filename);
        if (! allDigits(w) || (w.size() > 1 && w[0] == '0'))
            continue;
        const int n = digitsValue(w);
        if (n < kMinTempo || n > kMaxTempo)
            continue;
        const bool besideBpm
            = (i > 0 && words[i - 1].second == "bpm") || (i + 1 < words.size() && words[i + 1].second == "bpm");
        if (besideBpm)
            return tagField<int32_t>(n, kStrong, TagSource::filename);
        if (! remembered && n <= kMaxBareTempo)
            remembered = n;
    }
    if (remembered)
        return tagField<int32_t>(*remembered, kBareTempo, TagSource::filename);
    return {};
}

KeyGuess keyFromWords(const TokenList& words)
{
    std::vector<std::string> strongReadings;
    KeyCandidate best;
    for (size_t i = 0; i < words.size(); ++i)
    {
        auto c = noteKey(words[i].first);
        if (! c.present)
            c = camelotKey(words[i].second);
        if (! c.present)
            c = letterThenScale(words, i);
        if (! c.present)
            continue;
        if (c.confidence >= 0.9f)
        {
            const auto reading = c.root + "|" + c.scale;
            if (std::find(strongReadings.begin(), strongReadings.end(), reading) == strongReadings.end())
                strongReadings.push_back(reading);
        }
        if (! best.present || c.confidence >= best.confidence) // the later of equals wins
            best = std::move(c);
    }

    KeyGuess guess;
    if (! best.present || strongReadings.size() >= 2) // "Am to Cmaj" names no one key
        return guess;
    guess.root = tagField(best.root, best.confidence, TagSource::filename);
    if (! best.scale.empty())
        guess.scale = tagField(best.scale, best.confidence, TagSource::filename);
    return guess;
}

namespace
{
TagField<std::string> styleOfWords(const TokenList& file, const TokenList& folders)
{
    auto words = styleWordsOf(file);
    const bool fromFile = ! words.empty();
    const auto folderWords = styleWordsOf(folders);
    words.insert(words.end(), folderWords.begin(), folderWords.end());
    auto text = styleText(words);
    if (text.empty())
        return {};
    return fromFile ? tagField(std::move(text), 0.85f, TagSource::filename)
                    : tagField(std::move(text), 0.7f, TagSource::folder);
}

TagField<std::string> genreOfWords(const TokenList& file, const TokenList& folders)
{
    auto genres = distinctGenres(file);
    float confidence = kStrong;
    TagSource source = TagSource::filename;
    if (genres.empty())
    {
        genres = distinctGenres(folders);
        confidence = 0.9f;
        source = TagSource::folder;
    }
    if (genres.size() != 1) // names that disagree settle nothing
        return {};
    return tagField(std::move(genres[0]), confidence, source);
}
} // namespace

TagField<int32_t> kindFromWords(const TokenList& file, const TokenList& folders)
{
    return GluedReading(file, folders, GluedTokens::read)(kindOfWords, kKindPass);
}

TagField<int32_t> instrumentFromWords(const TokenList& file, const TokenList& folders)
{
    return GluedReading(file, folders, GluedTokens::read)(instrumentOfWords, kInstrumentPass);
}

TagField<std::string> styleFromWords(const TokenList& file, const TokenList& folders)
{
    return GluedReading(file, folders, GluedTokens::read)(styleOfWords, kStylePass);
}

TagField<std::string> genreFromWords(const TokenList& file, const TokenList& folders)
{
    return GluedReading(file, folders, GluedTokens::read)(genreOfWords, kGenrePass);
}

SampleTags parseSampleName(const std::string& path, GluedTokens glued)
{
    SampleTags row;
    row.path = path;
    const auto tokens = tokenizePath(path);
    GluedReading passOver(tokens, glued);

    row.kind = passOver(kindOfWords, kKindPass);
    row.instrument = passOver(instrumentOfWords, kInstrumentPass);

    row.bpm = tempoFromWords(tokens.file);
    if (! row.bpm.value)
    {
        row.bpm = tempoFromWords(tokens.folders);
        if (row.bpm.value)
            row.bpm.source = TagSource::folder;
    }
    // A name that states its tempo is a loop, unless something surer already said otherwise.
    if (row.bpm.confidence >= 0.9f && (! row.kind.value || (! row.kind.isUserSet() && row.kind.confidence < 0.9f)))
        row.kind = tagField<int32_t>(0, kStrong, row.bpm.source);

    auto key = keyFromWords(tokens.file);
    if (! key.root.value)
    {
        key = keyFromWords(tokens.folders);
        for (auto* f : { &key.root, &key.scale })
            if (f->value)
                f->source = TagSource::folder;
    }
    row.root = std::move(key.root);
    row.scale = std::move(key.scale);

    row.style = passOver(styleOfWords, kStylePass);
    row.genre = passOver(genreOfWords, kGenrePass);

    // Whichever list named the instrument, the voicing is put down to the file name.
    if (row.instrument.value)
        if (const auto v = voicingOf(*row.instrument.value))
            row.voicing = tagField(v->voicing, v->confidence, TagSource::filename);
    return row;
}
} // namespace corvel::library
