#pragma once
// The library's rows with an index by path. Every change of the rows goes through upsert, whose
// merge keeps what the musician set through every later analysis.

#include "corvel/library/SampleTags.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::library
{
/** The positions of rows by their paths: an open-addressing table of positions into the rows,
    so that no path is kept twice in memory. Every lookup is handed the rows it points into. */
class PathIndex
{
public:
    static constexpr size_t npos = size_t(-1);

    bool empty() const { return entries == 0; }
    size_t size() const { return entries; }
    void clear();
    /** Room for `count` paths without growing. */
    void reserve(size_t count);

    /** The position of the row with exactly this path, or npos. */
    size_t find(std::string_view path, const std::vector<SampleTags>& rows) const;
    /** Enters rows[position] under its path; false, changing nothing, when the path is there. */
    bool insert(size_t position, const std::vector<SampleTags>& rows);

private:
    size_t slotOf(std::string_view path, const std::vector<SampleTags>& rows) const;
    void grow(const std::vector<SampleTags>& rows);

    std::vector<uint32_t> slots; // position + 1; 0 is a free slot
    size_t entries = 0;
};

class SampleIndex
{
public:
    std::vector<SampleTags> rows; // insertion order
    PathIndex byPath;             // one entry per path, pointing into rows

    size_t count() const { return rows.size(); }

    /** The row with exactly this path, or null; valid until the next change of the index. */
    const SampleTags* find(std::string_view path) const;

    /** Adds new paths at the end and replaces known ones in place, keeping the stored fields the
        musician set unless the incoming row sets them too. Rows with an empty path are skipped.
        Returns how many rows were added. */
    unsigned int upsert(const std::vector<SampleTags>& batch);

    void clear();

    /** Rebuilds byPath from rows; of two rows with one path the first keeps the entry. */
    void rebuildIndex();

    /** Removes every row whose path begins with `prefix` (pass a folder prefix ending in "/" so
        that only whole folders match). An empty prefix removes nothing. */
    int removeUnder(std::string_view prefix);

    // The queries below offer only rows whose paths can name a file (isUsablePath, Paths.h):
    // what they give is picked and loaded.
    std::vector<const SampleTags*> rowsOfInstrument(int instrument) const;
    std::vector<const SampleTags*> rowsForUserInstrument(int instrument, std::string_view userInstrument) const;

    /** Rows without an instrument for family -1. */
    std::vector<const SampleTags*> rowsInFamily(int family) const;

    /** A slot's candidates: the whole family for an instrument below 0, else the instrument's rows
        carrying the user instrument, falling back to all the instrument's rows when none do. */
    std::vector<const SampleTags*> candidates(int family, int instrument, std::string_view userInstrument) const;

    std::string toCsv() const;

    /** The table's rows in file order; a repeated path becomes one row at its first position. */
    static SampleIndex fromCsv(std::string_view text);
};
} // namespace corvel::library
