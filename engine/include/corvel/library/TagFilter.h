#pragma once
// The library table's chips and sorting: a selection in three bands (instruments, genres,
// styles), the rows that pass it, how many rows each chip would show, and the column sort.
// Within a band chosen chips widen; across bands they narrow.

#include "corvel/library/SampleIndex.h"
#include "corvel/library/UserVocab.h"

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::library
{
struct TagFilter
{
    std::vector<int> instruments;
    std::vector<std::string> genres;
    std::vector<std::string> styles;
    std::string folder; // a key-form path prefix ending in "/"; empty for the whole library
    std::vector<std::string> userInstruments;
    std::vector<UserWord> words; // chosen concept words; band 0 genre, 1 style

    void toggleInstrument(int instrument);
    void toggleGenre(const std::string& genre);
    void toggleStyle(const std::string& style);
    void toggleUserInstrument(const std::string& name);
    /** Removes the chosen word with the same name, else appends a copy. */
    void toggleUserWord(const UserWord& word);

    bool hasInstrument(int instrument) const;
    bool hasGenre(std::string_view genre) const;
    bool hasStyle(std::string_view style) const;
    bool hasUserInstrument(std::string_view name) const;
    bool hasUserWord(std::string_view name) const;

    bool passesInstrument(const SampleTags& row) const;
    bool passesGenre(const SampleTags& row) const;
    bool passesStyle(const SampleTags& row) const;
    /** Some chosen word of the band matches the row. */
    bool wordsMatch(int band, const SampleTags& row) const;
};

/** Removes the first entry equal to the text, else appends it. */
void toggleEntry(std::vector<std::string>& list, const std::string& text);

/** For each chip, how many rows it alone would show in its band, the other bands as they are. */
struct BandCriteria
{
    std::array<int32_t, 18> instruments{};
    std::map<std::string, int> genres;
    std::map<std::string, int> styles;
    std::map<std::string, int> userInstruments;
    std::map<std::string, int> words;
};

/** The rows under the filter's folder that pass all three bands, in row order. */
std::vector<const SampleTags*> filterRows(const TagFilter& filter, const SampleIndex& index);

BandCriteria countBands(const std::vector<SampleTags>& rows, const TagFilter& filter, const UserVocab& vocab);

/** Stable; column 0 leaves the order. Rows without a value sort last in both directions. */
void sortRows(std::vector<SampleTags>& rows, int column, bool ascending);

/** The same order for rows held elsewhere, without moving them. */
std::vector<const SampleTags*> sortedRows(std::vector<const SampleTags*> rows, int column, bool ascending);

/** The text a row sorts by under a column of the table (1 file ... 7 style); empty otherwise. */
std::string sortText(const SampleTags& row, int column);

/** A to Z lowered, every other byte unchanged. */
std::string lowerAscii(std::string_view text);
} // namespace corvel::library
