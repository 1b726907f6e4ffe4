#include "corvel/library/LibraryDigest.h"

#include "corvel/library/Tokens.h"

#include <algorithm>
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
    std::array<int, kGenreCount> genres {};
    std::array<int, kStyleCount> styles {};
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
};

template <size_t N>
void appendPresent(const std::array<int, N>& counts, const std::string_view (&names)[N], std::string& out)
{
    for (size_t i = 0; i < N; ++i)
        if (counts[i] > 0)
            out.append(" ").append(names[i]).append("(").append(std::to_string(counts[i])).append(")");
}

template <size_t N>
void appendTop(const std::array<int, N>& counts, const std::string_view (&names)[N], int limit,
               std::string_view label, std::string& out)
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
        out += " \xe2\x80\x94 none indexed, do not ask for this";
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

// The rows of each musician's instrument, counted in one pass over the library: per instrument
// index, the rows carrying each user instrument name (rowsForUserInstrument's sizes).
std::array<std::unordered_map<std::string_view, size_t>, kInstrumentCount> ownCounts(const SampleIndex& index)
{
    std::array<std::unordered_map<std::string_view, size_t>, kInstrumentCount> counts;
    for (const SampleTags& row : index.rows)
        if (row.instrument.value && *row.instrument.value >= 0 && *row.instrument.value < kInstrumentCount
            && row.userInstrument.value && ! row.userInstrument.value->empty())
            ++counts[size_t(*row.instrument.value)][*row.userInstrument.value];
    return counts;
}

size_t ownCount(const std::array<std::unordered_map<std::string_view, size_t>, kInstrumentCount>& counts,
                int instrument, std::string_view name)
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

std::string libraryDigest(const SampleIndex& index)
{
    std::array<int, kInstrumentCount> instruments {};
    Tally t;
    for (const SampleTags& row : index.rows)
    {
        t.add(row);
        if (row.instrument.value && *row.instrument.value >= 0 && *row.instrument.value < kInstrumentCount)
            ++instruments[size_t(*row.instrument.value)];
    }
    std::string out = "instruments available (name: count) \xe2\x80\x94 ask only for these:";
    for (int i = 0; i < kInstrumentCount; ++i)
        out.append("\n  ").append(kInstruments[i].name).append(": ").append(std::to_string(instruments[size_t(i)]));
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

std::string wideDigest(const SampleIndex& index, const UserVocab& vocab)
{
    std::string out = libraryDigest(index);
    if (! vocab.instruments.empty())
    {
        const auto counts = ownCounts(index);
        out += "\nthe musician's own instruments (name: count, and the one of the eighteen it is a kind of):";
        for (const UserInstrument& own : vocab.instruments)
            out.append("\n  ")
                .append(own.name)
                .append(": ")
                .append(std::to_string(ownCount(counts, own.parent, own.name)))
                .append(" (a kind of ")
                .append(instrumentName(own.parent))
                .append(")");
    }
    if (! vocab.words.empty())
    {
        out += "\nthe musician's own words, each a bundle of the genres and styles above \xe2\x80\x94 when the brief "
               "says one, it means its parts:";
        // Every word against every row, in one pass over the rows. A word with a genre can only
        // match a row of that genre (as its genre or second genre), so a row meets only the
        // words of its own genres and those without one.
        std::vector<size_t> matched(vocab.words.size(), 0), anyGenre;
        std::unordered_map<std::string_view, std::vector<size_t>> byGenre;
        for (size_t w = 0; w < vocab.words.size(); ++w)
        {
            if (vocab.words[w].genre)
                byGenre[*vocab.words[w].genre].push_back(w);
            else
                anyGenre.push_back(w);
        }
        auto wordsOf = [&byGenre](const TagField<std::string>& genre) -> const std::vector<size_t>* {
            if (! genre.value)
                return nullptr;
            const auto it = byGenre.find(*genre.value);
            return it == byGenre.end() ? nullptr : &it->second;
        };
        for (const SampleTags& row : index.rows)
        {
            for (const size_t w : anyGenre)
                matched[w] += size_t(vocab.words[w].matches(row));
            const auto* first = wordsOf(row.genre);
            const auto* second = row.genre2.value != row.genre.value ? wordsOf(row.genre2) : nullptr;
            for (const auto* words : { first, second })
                if (words != nullptr)
                    for (const size_t w : *words)
                        matched[w] += size_t(vocab.words[w].matches(row));
        }
        for (size_t w = 0; w < vocab.words.size(); ++w)
            out.append("\n  ")
                .append(vocab.words[w].name)
                .append(" = ")
                .append(vocab.words[w].describe())
                .append(" (")
                .append(std::to_string(matched[w]))
                .append(" samples)");
    }
    return out;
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

std::array<std::string, kInstrumentCount> crateSheets(const SampleIndex& index, const UserVocab& vocab)
{
    std::array<Tally, kInstrumentCount> tallies;
    for (const SampleTags& row : index.rows)
        if (row.instrument.value && *row.instrument.value >= 0 && *row.instrument.value < kInstrumentCount)
            tallies[size_t(*row.instrument.value)].add(row);
    const auto counts = vocab.instruments.empty() ? decltype(ownCounts(index)) {} : ownCounts(index);
    std::array<std::string, kInstrumentCount> sheets;
    for (int i = 0; i < kInstrumentCount; ++i)
    {
        auto& line = sheets[size_t(i)];
        appendInstrumentLine(tallies[size_t(i)], i, line);
        if (! vocab.instruments.empty())
            appendOwnUnder(
                vocab, i, [&](std::string_view name) { return ownCount(counts, i, name); }, line);
    }
    return sheets;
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
