#include "corvel/library/LibraryDigest.h"

#include "corvel/library/Picks.h"
#include "corvel/library/TagLibrary.h"
#include "corvel/library/Tokens.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace corvel::library
{
namespace
{
constexpr size_t kGenreCount = std::size(kGenres);
constexpr size_t kStyleCount = std::size(kStyleWords);
constexpr const char* kNothingIndexed = "nothing indexed for this section";

// Table positions by word: the digests run on the message thread at every CREATE, over every row.
template <size_t N>
std::unordered_map<std::string_view, size_t> positions(const std::string_view (&table)[N])
{
    std::unordered_map<std::string_view, size_t> map;
    for (size_t i = 0; i < N; ++i)
        map.emplace(table[i], i);
    return map;
}

int positionOf(const std::unordered_map<std::string_view, size_t>& map, std::string_view word)
{
    const auto it = map.find(word);
    return it == map.end() ? -1 : int(it->second);
}

// What one set of rows holds, gathered in one pass.
struct Tally
{
    std::array<int, kGenreCount> genres{};
    std::array<int, kStyleCount> styles{};
    int lowBpm = 0; // 0: none stated yet
    int highBpm = 0;
    int loops = 0;
    int oneShots = 0;
    int unknownKind = 0;
    int keyed = 0;
    int total = 0;

    void add(const SampleTags& row)
    {
        static const auto genrePositions = positions(kGenres);
        static const auto stylePositions = positions(kStyleWords);
        ++total;
        for (const auto* genre : { &row.genre, &row.genre2 })
            if (genre->value)
                if (const int g = positionOf(genrePositions, *genre->value); g >= 0)
                    ++genres[size_t(g)];
        row.forEachStyleWord([this](std::string_view word) {
            if (const int s = positionOf(stylePositions, word); s >= 0)
                ++styles[size_t(s)];
        });
        if (row.bpm.value)
        {
            const int bpm = *row.bpm.value;
            if (lowBpm == 0 || bpm < lowBpm)
                lowBpm = bpm;
            highBpm = std::max(highBpm, bpm);
        }
        if (row.root.value)
            ++keyed;
        if (! row.kind.value)
            ++unknownKind;
        else if (*row.kind.value == 0)
            ++loops;
        else
            ++oneShots;
    }

    /** Adds another set of rows' counts, as though its rows had been added one by one. */
    void add(const Tally& other)
    {
        for (size_t i = 0; i < genres.size(); ++i)
            genres[i] += other.genres[i];
        for (size_t i = 0; i < styles.size(); ++i)
            styles[i] += other.styles[i];
        if (other.lowBpm != 0 && (lowBpm == 0 || other.lowBpm < lowBpm))
            lowBpm = other.lowBpm;
        highBpm = std::max(highBpm, other.highBpm);
        loops += other.loops;
        oneShots += other.oneShots;
        unknownKind += other.unknownKind;
        keyed += other.keyed;
        total += other.total;
    }
};

using OwnCounts = std::array<std::unordered_map<std::string_view, size_t>, kInstrumentCount>;

// The musician's own words met with the rows they may match: a word with a genre can only match
// a row of that genre (as its genre or second genre), so a row meets only the words of its own
// genres and those without one.
class WordMatcher
{
public:
    explicit WordMatcher(const UserVocab& vocab) : words(vocab.words)
    {
        for (size_t w = 0; w < words.size(); ++w)
        {
            if (words[w].genre)
                byGenre[*words[w].genre].push_back(w);
            else
                anyGenre.push_back(w);
        }
    }

    bool empty() const { return words.empty(); }

    void count(const SampleTags& row, std::vector<size_t>& matched) const
    {
        for (const size_t w : anyGenre)
            matched[w] += size_t(words[w].matches(row));
        const auto* first = wordsOf(row.genre);
        const auto* second = row.genre2.value != row.genre.value ? wordsOf(row.genre2) : nullptr;
        for (const auto* these : { first, second })
            if (these != nullptr)
                for (const size_t w : *these)
                    matched[w] += size_t(words[w].matches(row));
    }

private:
    const std::vector<size_t>* wordsOf(const TagField<std::string>& genre) const
    {
        if (! genre.value)
            return nullptr;
        const auto it = byGenre.find(*genre.value);
        return it == byGenre.end() ? nullptr : &it->second;
    }

    const std::vector<UserWord>& words;
    std::vector<size_t> anyGenre;
    std::unordered_map<std::string_view, std::vector<size_t>> byGenre;
};

// Every set of rows the producer's start describes: each instrument's rows, the rest, per
// instrument the rows carrying each user instrument name (rowsForUserInstrument's sizes; views
// into the rows), and the rows each of the musician's words matches.
struct Tallies
{
    std::array<Tally, kInstrumentCount> of;
    Tally rest; // no instrument, or one outside the eighteen
    OwnCounts own;
    std::vector<size_t> matched; // by word, in the vocabulary's order

    void add(const SampleTags& row, bool countOwn, const WordMatcher& words)
    {
        if (! words.empty())
            words.count(row, matched);
        const auto& instrument = row.instrument.value;
        if (! instrument || *instrument < 0 || *instrument >= kInstrumentCount)
        {
            rest.add(row);
            return;
        }
        of[size_t(*instrument)].add(row);
        if (countOwn && row.userInstrument.value && ! row.userInstrument.value->empty())
            ++own[size_t(*instrument)][*row.userInstrument.value];
    }

    void add(const Tallies& other)
    {
        for (size_t i = 0; i < of.size(); ++i)
        {
            of[i].add(other.of[i]);
            for (const auto& [name, n] : other.own[i])
                own[i][name] += n;
        }
        rest.add(other.rest);
        for (size_t w = 0; w < matched.size(); ++w)
            matched[w] += other.matched[w];
    }
};

/** One pass over the rows, shared out among a few threads for a large library; the counts are
    added up in the end, so they are what one pass in row order gives. */
Tallies tallyRows(const SampleIndex& index, const UserVocab& vocab, bool countOwn)
{
    const WordMatcher words(vocab);
    constexpr size_t kRowsForThreads = 20000;
    const auto& rows = index.rows;
    const size_t parts
        = rows.size() < kRowsForThreads ? 1 : std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()), 8);
    std::vector<Tallies> tallies(parts);
    auto tallyPart = [&](size_t part) {
        Tallies& t = tallies[part];
        t.matched.assign(vocab.words.size(), 0);
        const size_t share = (rows.size() + parts - 1) / parts;
        for (size_t i = part * share; i < std::min(rows.size(), (part + 1) * share); ++i)
            t.add(rows[i], countOwn, words);
    };
    std::vector<std::thread> helpers;
    try
    {
        for (size_t p = 1; p < parts; ++p)
            helpers.emplace_back(tallyPart, p);
    }
    catch (const std::system_error&)
    {
    }
    tallyPart(0);
    for (size_t p = helpers.size() + 1; p < parts; ++p) // parts no thread could be had for
        tallyPart(p);
    for (auto& h : helpers)
        h.join();
    for (size_t p = 1; p < parts; ++p)
        tallies[0].add(tallies[p]);
    return std::move(tallies[0]);
}

template <size_t N>
void appendPresent(const std::array<int, N>& counts, const std::string_view (&names)[N], std::string& out)
{
    for (size_t i = 0; i < N; ++i)
        if (counts[i] > 0)
            out.append(" ").append(names[i]).append("(").append(std::to_string(counts[i])).append(")");
}

template <size_t N>
void appendTop(const std::array<int, N>& counts, const std::string_view (&names)[N], int limit, std::string_view label,
               std::string& out)
{
    std::vector<size_t> counted;
    for (size_t i = 0; i < N; ++i)
        if (counts[i] >= 1)
            counted.push_back(i);
    if (counted.empty())
        return;
    // Stable, so table order breaks every tie however many entries there are.
    std::stable_sort(counted.begin(), counted.end(), [&](size_t a, size_t b) { return counts[a] > counts[b]; });
    out.append(label);
    for (size_t k = 0; k < counted.size() && int(k) < limit; ++k)
        out.append(k == 0 ? " " : ", ")
            .append(names[counted[k]])
            .append("(")
            .append(std::to_string(counts[counted[k]]))
            .append(")");
}

std::string_view instrumentName(int index)
{
    return index >= 0 && index < kInstrumentCount ? kInstruments[index].name : std::string_view("?");
}

void appendInstrumentLine(const Tally& t, int instrument, std::string& out)
{
    if (! out.empty())
        out += '\n';
    out.append(kInstruments[instrument].name).append(": ").append(std::to_string(t.total));
    if (t.total == 0)
    {
        out += " — none indexed, do not ask for this";
        return;
    }
    out += " (" + std::to_string(t.oneShots) + " one-shots, " + std::to_string(t.loops) + " loops";
    if (t.unknownKind > 0)
        out += ", " + std::to_string(t.unknownKind) + " unknown";
    out += ")";
    if (t.highBpm > 0)
        out += "; tempo " + std::to_string(t.lowBpm) + "-" + std::to_string(t.highBpm);
    appendTop(t.styles, kStyleWords, 8, "; styles:", out);
    appendTop(t.genres, kGenres, 4, "; genres:", out);
}

void appendInstrumentLine(const SampleIndex& index, int instrument, std::string& out)
{
    Tally t;
    for (const SampleTags* row : index.rowsOfInstrument(instrument))
        t.add(*row);
    appendInstrumentLine(t, instrument, out);
}

size_t ownCount(const OwnCounts& counts, int instrument, std::string_view name)
{
    if (instrument < 0 || instrument >= kInstrumentCount || name.empty())
        return 0;
    const auto& of = counts[size_t(instrument)];
    const auto it = of.find(name);
    return it == of.end() ? 0 : it->second;
}

// "; the musician's own: name(count), ..." for the musician's instruments under one of the
// eighteen, `count` giving the rows of each.
template <typename Count>
void appendOwnUnder(const UserVocab& vocab, int instrument, Count count, std::string& line)
{
    const auto own = vocab.instrumentsUnder(instrument);
    if (own.empty())
        return;
    line += "; the musician's own:";
    for (size_t k = 0; k < own.size(); ++k)
        line.append(k == 0 ? " " : ", ")
            .append(own[k]->name)
            .append("(")
            .append(std::to_string(count(own[k]->name)))
            .append(")");
}

bool keepBriefWord(const std::string& word)
{
    if (word.size() <= 2 || isBriefStopWord(word))
        return false;
    return ! std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void addBriefWords(const std::string& text, std::vector<std::string>& out)
{
    for (const Token& token : tokenize(text))
        if (keepBriefWord(token.second) && std::find(out.begin(), out.end(), token.second) == out.end())
            out.push_back(token.second);
}
} // namespace

void appendTopCounts(const std::array<int, kGenreCount>& counts, const std::string_view (&names)[19], int limit,
                     std::string_view label, std::string& out)
{
    appendTop(counts, names, limit, label, out);
}

void appendTopCounts(const std::array<int, kStyleCount>& counts, const std::string_view (&names)[138], int limit,
                     std::string_view label, std::string& out)
{
    appendTop(counts, names, limit, label, out);
}

namespace
{
std::string libraryText(const Tallies& tallies)
{
    Tally t = tallies.rest;
    for (const Tally& of : tallies.of)
        t.add(of);
    std::string out = "instruments available (name: count) — ask only for these:";
    for (int i = 0; i < kInstrumentCount; ++i)
        out.append("\n  ")
            .append(kInstruments[i].name)
            .append(": ")
            .append(std::to_string(tallies.of[size_t(i)].total));
    out += "\ngenres present:";
    appendPresent(t.genres, kGenres, out);
    out += "\nstyles present:";
    appendPresent(t.styles, kStyleWords, out);
    out += "\ntempo range: ";
    out += t.lowBpm >= 1 ? std::to_string(t.lowBpm) + "-" + std::to_string(t.highBpm) + " bpm"
                         : std::string("no sample states a tempo");
    out += "\nloops: " + std::to_string(t.loops) + ", one-shots: " + std::to_string(t.oneShots);
    if (t.unknownKind > 0)
        out += ", unknown: " + std::to_string(t.unknownKind);
    out += ", with a known key: " + std::to_string(t.keyed) + ", total: " + std::to_string(t.total);
    return out;
}

std::string wideText(const Tallies& tallies, const UserVocab& vocab)
{
    std::string out = libraryText(tallies);
    if (! vocab.instruments.empty())
    {
        out += "\nthe musician's own instruments (name: count, and the one of the eighteen it is a kind of):";
        for (const UserInstrument& own : vocab.instruments)
            out.append("\n  ")
                .append(own.name)
                .append(": ")
                .append(std::to_string(ownCount(tallies.own, own.parent, own.name)))
                .append(" (a kind of ")
                .append(instrumentName(own.parent))
                .append(")");
    }
    if (! vocab.words.empty())
    {
        out += "\nthe musician's own words, each a bundle of the genres and styles above — when the brief "
               "says one, it means its parts:";
        for (size_t w = 0; w < vocab.words.size(); ++w)
            out.append("\n  ")
                .append(vocab.words[w].name)
                .append(" = ")
                .append(vocab.words[w].describe())
                .append(" (")
                .append(std::to_string(tallies.matched[w]))
                .append(" samples)");
    }
    return out;
}

std::array<std::string, kInstrumentCount> sheetsText(const Tallies& tallies, const UserVocab& vocab)
{
    std::array<std::string, kInstrumentCount> sheets;
    for (int i = 0; i < kInstrumentCount; ++i)
    {
        auto& line = sheets[size_t(i)];
        appendInstrumentLine(tallies.of[size_t(i)], i, line);
        if (! vocab.instruments.empty())
            appendOwnUnder(
                vocab, i, [&](std::string_view name) { return ownCount(tallies.own, i, name); }, line);
    }
    return sheets;
}
} // namespace

std::string libraryDigest(const SampleIndex& index) { return libraryText(tallyRows(index, {}, false)); }

std::string wideDigest(const SampleIndex& index, const UserVocab& vocab)
{
    return wideText(tallyRows(index, vocab, ! vocab.instruments.empty()), vocab);
}

StartDigests startDigests(const SampleIndex& index, const UserVocab& vocab)
{
    const Tallies tallies = tallyRows(index, vocab, ! vocab.instruments.empty());
    StartDigests digests;
    digests.wide = wideText(tallies, vocab);
    digests.crateSheets = sheetsText(tallies, vocab);
    for (size_t i = 0; i < digests.styles.size(); ++i)
        digests.styles[i] = mostUsedStyles(tallies.of[i].styles);
    return digests;
}

std::string instrumentLines(const SampleIndex& index, const std::vector<int>& instruments)
{
    std::string out;
    for (const int i : instruments)
        if (i >= 0 && i < kInstrumentCount)
            appendInstrumentLine(index, i, out);
    return out.empty() ? kNothingIndexed : out;
}

std::string crateSheet(const SampleIndex& index, const std::vector<int>& instruments, const UserVocab& vocab)
{
    if (vocab.instruments.empty())
        return instrumentLines(index, instruments);
    std::string out;
    for (const int i : instruments)
    {
        if (i < 0 || i >= kInstrumentCount)
            continue;
        std::string line;
        appendInstrumentLine(index, i, line);
        appendOwnUnder(
            vocab, i, [&](std::string_view name) { return index.rowsForUserInstrument(i, name).size(); }, line);
        out += (out.empty() ? "" : "\n") + line;
    }
    return out.empty() ? kNothingIndexed : out;
}

std::string libraryDigest(const ui::TagLibrary& library) { return libraryDigest(library.index()); }

std::string wideDigest(const ui::TagLibrary& library, const UserVocab& vocab)
{
    return wideDigest(library.index(), vocab);
}

std::string instrumentLines(const ui::TagLibrary& library, const std::vector<int>& instruments)
{
    return instrumentLines(library.index(), instruments);
}

std::string crateSheet(const ui::TagLibrary& library, const std::vector<int>& instruments, const UserVocab& vocab)
{
    return crateSheet(library.index(), instruments, vocab);
}

std::array<std::string, kInstrumentCount> crateSheets(const SampleIndex& index, const UserVocab& vocab)
{
    return sheetsText(tallyRows(index, {}, ! vocab.instruments.empty()), vocab);
}

std::vector<std::string> briefWords(std::string_view brief, const Target& target)
{
    std::vector<std::string> out;
    addBriefWords(std::string(brief), out);
    if (target.genre)
        addBriefWords(*target.genre, out);
    if (target.genre2)
        addBriefWords(*target.genre2, out);
    return out;
}
} // namespace corvel::library
