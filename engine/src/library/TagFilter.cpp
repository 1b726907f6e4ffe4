#include "corvel/library/TagFilter.h"

#include "DocText.h"

#include "corvel/library/CanonicalWords.h"
#include "corvel/library/WordTables.h"

#include <algorithm>
#include <unordered_map>

namespace corvel::library
{
namespace
{
template <typename List, typename Value>
bool holds(const List& list, const Value& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

bool underFolder(const SampleTags& row, const std::string& folder)
{
    return folder.empty() || row.path.compare(0, folder.size(), folder) == 0;
}

bool hasWordOfBand(const std::vector<UserWord>& words, int band)
{
    return std::any_of(words.begin(), words.end(), [band](const UserWord& w) { return w.band == band; });
}

void appendLowered(std::string& out, std::string_view text)
{
    const size_t from = out.size();
    out.append(text);
    for (size_t i = from; i < out.size(); ++i)
        if (out[i] >= 'A' && out[i] <= 'Z')
            out[i] = char(out[i] - 'A' + 'a');
}

/** The text the row sorts by under the column (sortText's), appended. */
void appendSortText(std::string& out, const SampleTags& row, int column)
{
    switch (column)
    {
    case 1:
    {
        const std::string_view path = row.path;
        const size_t cut = path.find_last_of("/\\");
        appendLowered(out, cut == std::string_view::npos ? path : path.substr(cut + 1));
        break;
    }
    case 2:
        if (row.instrument.value)
            out += *row.instrument.value < 0 || *row.instrument.value >= kInstrumentCount
                       ? std::string_view("unknown")
                       : kInstruments[*row.instrument.value].name;
        break;
    case 3:
        if (row.kind.value)
            out += kindName(*row.kind.value);
        break;
    case 5:
        if (row.root.value)
        {
            appendLowered(out, *row.root.value);
            if (row.scale.value)
            {
                out += ' ';
                appendLowered(out, *row.scale.value);
            }
        }
        break;
    case 6:
        if (row.genre.value)
        {
            out += *row.genre.value;
            if (row.genre2.value)
                out.append("+").append(*row.genre2.value);
        }
        break;
    case 7:
        if (row.style.value)
            out += *row.style.value;
        break;
    default:
        break;
    }
}

/** The first eight bytes of a text as one number (zeros past its end): two texts whose heads
    differ are in the order of their heads, bytes compared unsigned and the shorter first. */
uint64_t headOf(std::string_view text)
{
    uint64_t head = 0;
    for (size_t i = 0; i < 8; ++i)
        head = (head << 8) | (i < text.size() ? uint64_t(uint8_t(text[i])) : 0u);
    return head;
}

// Most columns hold a few dozen distinct texts (instruments, kinds, keys, genres): those are put
// in order once, and the rows follow their text's place in one stable counting pass. False, with
// nothing done, for a column of many texts.
template <typename TextOf>
bool orderByFewTexts(size_t count, TextOf textOf, bool ascending, std::vector<size_t>& order)
{
    constexpr size_t kMostDistinct = 4096;
    // Each row's text looked up once: it gets the number of its distinct text.
    std::unordered_map<std::string_view, uint32_t> idOf;
    std::vector<uint32_t> ids(count);
    for (size_t i = 0; i < count; ++i)
    {
        const auto [at, isNew] = idOf.emplace(textOf(i), uint32_t(idOf.size()));
        if (isNew && idOf.size() > kMostDistinct)
            return false;
        ids[i] = at->second;
    }
    const auto before = [ascending](std::string_view a, std::string_view b) {
        if (a.empty() != b.empty())
            return ! a.empty(); // a value before none
        if (a.empty())
            return false;
        return ascending ? a < b : b < a;
    };
    std::vector<std::pair<std::string_view, uint32_t>> distinct(idOf.begin(), idOf.end());
    std::sort(distinct.begin(), distinct.end(),
              [&before](const auto& a, const auto& b) { return before(a.first, b.first); });
    // Texts equal under the order (only the empty one, with itself) share a place.
    std::vector<uint32_t> placeOfId(distinct.size());
    for (uint32_t place = 0, i = 0; i < distinct.size(); ++i)
    {
        if (i > 0 && before(distinct[i - 1].first, distinct[i].first))
            ++place;
        placeOfId[distinct[i].second] = place;
    }
    std::vector<uint32_t> places(count);
    std::vector<size_t> starts(distinct.size() + 1, 0);
    for (size_t i = 0; i < count; ++i)
        ++starts[(places[i] = placeOfId[ids[i]]) + 1];
    for (size_t p = 1; p < starts.size(); ++p)
        starts[p] += starts[p - 1];
    for (size_t i = 0; i < count; ++i)
        order[starts[places[i]]++] = i;
    return true;
}

// A row to sort: its key's head and its position; the whole key is looked at only where two
// heads are equal, so most compares are one compare of two numbers side by side in memory.
struct Keyed
{
    uint64_t head;
    uint32_t at;
};

// The order sortRows gives, as positions: each row's sort key is made once, all of them in one
// buffer, not at every compare. Rows without a value follow, in their order, either way.
template <typename RowAt>
std::vector<size_t> sortOrder(size_t count, RowAt rowAt, int column, bool ascending)
{
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    if (column == 0)
        return order;
    std::vector<Keyed> keyed;
    std::vector<size_t> none;
    keyed.reserve(count);
    if (column == 4)
    {
        for (size_t i = 0; i < count; ++i)
        {
            if (const auto& bpm = rowAt(i).bpm.value)
                keyed.push_back({ uint64_t(int64_t(*bpm) - int64_t(INT32_MIN)), uint32_t(i) });
            else
                none.push_back(i);
        }
        std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed& x, const Keyed& y) {
            return ascending ? x.head < y.head : y.head < x.head;
        });
    }
    else
    {
        std::string texts;
        texts.reserve(count * 16);
        std::vector<uint32_t> starts(count + 1, 0);
        for (size_t i = 0; i < count; ++i)
        {
            appendSortText(texts, rowAt(i), column);
            starts[i + 1] = uint32_t(texts.size());
        }
        const auto textOf
            = [&](size_t i) { return std::string_view(texts).substr(starts[i], starts[i + 1] - starts[i]); };
        if (orderByFewTexts(count, textOf, ascending, order))
            return order;
        for (size_t i = 0; i < count; ++i)
        {
            if (const auto text = textOf(i); text.empty())
                none.push_back(i);
            else
                keyed.push_back({ headOf(text), uint32_t(i) });
        }
        const auto before = [&](const Keyed& x, const Keyed& y) {
            if (x.head != y.head)
                return ascending ? x.head < y.head : y.head < x.head;
            return ascending ? textOf(x.at) < textOf(y.at) : textOf(y.at) < textOf(x.at);
        };
        std::stable_sort(keyed.begin(), keyed.end(), before);
    }
    for (size_t k = 0; k < keyed.size(); ++k)
        order[k] = keyed[k].at;
    std::copy(none.begin(), none.end(), order.begin() + long(keyed.size()));
    return order;
}
} // namespace

std::string lowerAscii(std::string_view text) { return doctext::lowerAscii(text); }

void toggleEntry(std::vector<std::string>& list, const std::string& text)
{
    if (const auto at = std::find(list.begin(), list.end(), text); at != list.end())
        list.erase(at);
    else
        list.push_back(text);
}

void TagFilter::toggleInstrument(int instrument)
{
    if (const auto at = std::find(instruments.begin(), instruments.end(), instrument); at != instruments.end())
        instruments.erase(at);
    else
        instruments.push_back(instrument);
}

void TagFilter::toggleGenre(const std::string& genre) { toggleEntry(genres, genre); }
void TagFilter::toggleStyle(const std::string& style) { toggleEntry(styles, style); }
void TagFilter::toggleUserInstrument(const std::string& name) { toggleEntry(userInstruments, name); }

void TagFilter::toggleUserWord(const UserWord& word)
{
    const auto at
        = std::find_if(words.begin(), words.end(), [&word](const UserWord& w) { return w.name == word.name; });
    if (at != words.end())
        words.erase(at);
    else
        words.push_back(word);
}

bool TagFilter::hasInstrument(int instrument) const { return holds(instruments, instrument); }
bool TagFilter::hasGenre(std::string_view genre) const { return holds(genres, genre); }
bool TagFilter::hasStyle(std::string_view style) const { return holds(styles, style); }
bool TagFilter::hasUserInstrument(std::string_view name) const { return holds(userInstruments, name); }

bool TagFilter::hasUserWord(std::string_view name) const
{
    return std::any_of(words.begin(), words.end(), [name](const UserWord& w) { return w.name == name; });
}

bool TagFilter::passesInstrument(const SampleTags& row) const
{
    if (instruments.empty() && userInstruments.empty())
        return true;
    return (row.instrument.value && hasInstrument(*row.instrument.value))
           || (row.userInstrument.value && hasUserInstrument(*row.userInstrument.value));
}

bool TagFilter::passesGenre(const SampleTags& row) const
{
    if (genres.empty() && ! hasWordOfBand(words, 0))
        return true;
    return (row.genre.value && hasGenre(*row.genre.value)) || (row.genre2.value && hasGenre(*row.genre2.value))
           || wordsMatch(0, row);
}

bool TagFilter::passesStyle(const SampleTags& row) const
{
    if (styles.empty() && ! hasWordOfBand(words, 1))
        return true;
    bool chosen = false;
    row.forEachStyleWord([this, &chosen](std::string_view w) { chosen = chosen || hasStyle(w); });
    return chosen || wordsMatch(1, row);
}

bool TagFilter::wordsMatch(int band, const SampleTags& row) const
{
    return std::any_of(words.begin(), words.end(),
                       [band, &row](const UserWord& w) { return w.band == band && w.matches(row); });
}

std::vector<const SampleTags*> filterRows(const TagFilter& filter, const SampleIndex& index)
{
    std::vector<const SampleTags*> passing;
    for (const SampleTags& row : index.rows)
        if (underFolder(row, filter.folder) && filter.passesInstrument(row) && filter.passesGenre(row)
            && filter.passesStyle(row))
            passing.push_back(&row);
    return passing;
}

BandCriteria countBands(const std::vector<SampleTags>& rows, const TagFilter& filter, const UserVocab& vocab)
{
    BandCriteria counts;
    for (const UserInstrument& instrument : vocab.instruments)
        counts.userInstruments[instrument.name] = 0;
    for (const UserWord& word : vocab.words)
        counts.words[word.name] = 0;
    // Counted by views into the rows first (a library holds a few dozen distinct genres and style
    // words a hundred thousand times), then handed over to the ordered maps once.
    std::unordered_map<std::string_view, int> genres, styles;
    for (const SampleTags& row : rows)
    {
        if (! underFolder(row, filter.folder))
            continue;
        const bool i = filter.passesInstrument(row);
        const bool g = filter.passesGenre(row);
        const bool s = filter.passesStyle(row);
        if (g && s && row.instrument.value && *row.instrument.value >= 0 && *row.instrument.value < kInstrumentCount)
            ++counts.instruments[size_t(*row.instrument.value)];
        if (g && s && row.userInstrument.value)
            if (const auto at = counts.userInstruments.find(*row.userInstrument.value);
                at != counts.userInstruments.end())
                ++at->second;
        if (i && s)
        {
            if (row.genre.value)
                ++genres[*row.genre.value];
            if (row.genre2.value && (! row.genre.value || *row.genre2.value != *row.genre.value))
                ++genres[*row.genre2.value];
        }
        if (i && g)
            row.forEachStyleWord([&styles](std::string_view word) { ++styles[word]; });
        for (const UserWord& word : vocab.words)
            if (i && (word.band == 0 ? s : g) && word.matches(row))
                ++counts.words[word.name];
    }
    for (const auto& [genre, n] : genres)
        counts.genres.emplace(std::string(genre), n);
    for (const auto& [word, n] : styles)
        counts.styles.emplace(std::string(word), n);
    return counts;
}

std::string sortText(const SampleTags& row, int column)
{
    std::string text;
    appendSortText(text, row, column);
    return text;
}

void sortRows(std::vector<SampleTags>& rows, int column, bool ascending)
{
    if (column == 0)
        return;
    const auto order = sortOrder(
        rows.size(), [&rows](size_t i) -> const SampleTags& { return rows[i]; }, column, ascending);
    std::vector<SampleTags> sorted;
    sorted.reserve(rows.size());
    for (const size_t i : order)
        sorted.push_back(std::move(rows[i]));
    rows = std::move(sorted);
}

std::vector<const SampleTags*> sortedRows(std::vector<const SampleTags*> rows, int column, bool ascending)
{
    if (column == 0)
        return rows;
    const auto order = sortOrder(
        rows.size(), [&rows](size_t i) -> const SampleTags& { return *rows[i]; }, column, ascending);
    std::vector<const SampleTags*> sorted;
    sorted.reserve(rows.size());
    for (const size_t i : order)
        sorted.push_back(rows[i]);
    return sorted;
}
} // namespace corvel::library
