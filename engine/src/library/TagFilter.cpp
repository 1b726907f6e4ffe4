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

/** x before y under the column: a value before none, then the value's order. */
template <typename T>
bool valueBefore(const std::optional<T>& x, const std::optional<T>& y, bool ascending)
{
    if (x.has_value() != y.has_value())
        return x.has_value();
    if (! x)
        return false;
    return ascending ? *x < *y : *y < *x;
}

// The order sortRows gives, as positions: each row's sort text is made once, not at every compare.
template <typename RowAt>
std::vector<size_t> sortOrder(size_t count, RowAt rowAt, int column, bool ascending)
{
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i)
        order[i] = i;
    if (column == 0)
        return order;
    if (column == 4)
    {
        std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
            return valueBefore(rowAt(x).bpm.value, rowAt(y).bpm.value, ascending);
        });
        return order;
    }
    std::vector<std::string> keys(count);
    for (size_t i = 0; i < count; ++i)
        keys[i] = sortText(rowAt(i), column);
    const auto before = [ascending](const std::string& a, const std::string& b) {
        if (a.empty() != b.empty())
            return ! a.empty(); // a value before none
        if (a.empty())
            return false;
        return ascending ? a < b : b < a;
    };

    // Most columns hold a few dozen distinct texts (instruments, kinds, keys, genres): those are
    // put in order once, and the rows follow their text's place in one stable counting pass.
    constexpr size_t kMostDistinct = 4096;
    std::unordered_map<std::string_view, uint32_t> placeOf;
    for (const auto& key : keys)
        if (placeOf.emplace(key, 0).second && placeOf.size() > kMostDistinct)
            break;
    if (placeOf.size() > kMostDistinct)
    {
        std::stable_sort(order.begin(), order.end(),
                         [&keys, &before](size_t x, size_t y) { return before(keys[x], keys[y]); });
        return order;
    }
    std::vector<std::string> distinct;
    distinct.reserve(placeOf.size());
    for (const auto& entry : placeOf)
        distinct.emplace_back(entry.first);
    std::sort(distinct.begin(), distinct.end(), before);
    // Texts equal under the order (only the empty one, with itself) share a place.
    for (uint32_t place = 0, i = 0; i < distinct.size(); ++i)
    {
        if (i > 0 && before(distinct[i - 1], distinct[i]))
            ++place;
        placeOf[distinct[i]] = place;
    }
    std::vector<uint32_t> places(count);
    std::vector<size_t> starts(distinct.size() + 1, 0);
    for (size_t i = 0; i < count; ++i)
        ++starts[(places[i] = placeOf[keys[i]]) + 1];
    for (size_t p = 1; p < starts.size(); ++p)
        starts[p] += starts[p - 1];
    for (size_t i = 0; i < count; ++i)
        order[starts[places[i]]++] = i;
    return order;
}
} // namespace

std::string lowerAscii(std::string_view text)
{
    return doctext::lowerAscii(text);
}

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
    const auto at = std::find_if(words.begin(), words.end(), [&word](const UserWord& w) { return w.name == word.name; });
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
    switch (column)
    {
        case 1:
            return lowerAscii(row.fileName());
        case 2:
            if (! row.instrument.value)
                return {};
            if (*row.instrument.value < 0 || *row.instrument.value >= kInstrumentCount)
                return "unknown";
            return std::string(kInstruments[*row.instrument.value].name);
        case 3:
            return row.kind.value ? std::string(kindName(*row.kind.value)) : std::string {};
        case 5:
            if (! row.root.value)
                return {};
            return lowerAscii(row.scale.value ? *row.root.value + " " + *row.scale.value : *row.root.value);
        case 6:
            if (! row.genre.value)
                return {};
            return row.genre2.value ? *row.genre.value + "+" + *row.genre2.value : *row.genre.value;
        case 7:
            return row.style.value.value_or(std::string {});
        default:
            return {};
    }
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
