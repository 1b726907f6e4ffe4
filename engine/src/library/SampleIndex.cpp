#include "corvel/library/SampleIndex.h"

#include "corvel/io/Paths.h"
#include "corvel/library/Families.h"
#include "corvel/library/TagsCsv.h"
#include "corvel/library/WordTables.h"

#include <algorithm>

namespace corvel::library
{
namespace
{
template <typename Keep>
std::vector<const SampleTags*> rowsWhere(const std::vector<SampleTags>& rows, Keep&& keep)
{
    // A row whose path names no file JUCE could open is never offered: it stays in the table only.
    std::vector<const SampleTags*> out;
    for (const auto& r : rows)
        if (keep(r) && isUsablePath(r.path))
            out.push_back(&r);
    return out;
}

bool isInstrument(int instrument) { return instrument >= 0 && instrument < kInstrumentCount; }
} // namespace

void PathIndex::clear()
{
    slots.clear();
    entries = 0;
}

void PathIndex::reserve(size_t count)
{
    // At most half the slots are used, so a free one is always near.
    size_t size = 16;
    while (size < count * 2)
        size *= 2;
    if (size > slots.size() && entries == 0)
        slots.assign(size, 0);
}

size_t PathIndex::slotOf(std::string_view path, const std::vector<SampleTags>& rows) const
{
    const size_t mask = slots.size() - 1;
    for (size_t s = std::hash<std::string_view>{}(path) &mask;; s = (s + 1) & mask)
        if (slots[s] == 0 || rows[slots[s] - 1].path == path)
            return s;
}

size_t PathIndex::find(std::string_view path, const std::vector<SampleTags>& rows) const
{
    if (entries == 0)
        return npos;
    const auto at = slots[slotOf(path, rows)];
    return at == 0 ? npos : size_t(at - 1);
}

void PathIndex::grow(const std::vector<SampleTags>& rows)
{
    std::vector<uint32_t> old = std::move(slots);
    slots.assign(std::max<size_t>(16, old.size() * 2), 0);
    for (const uint32_t at : old)
        if (at != 0)
            slots[slotOf(rows[at - 1].path, rows)] = at;
}

bool PathIndex::insert(size_t position, const std::vector<SampleTags>& rows)
{
    if ((entries + 1) * 2 > slots.size())
        grow(rows);
    const auto s = slotOf(rows[position].path, rows);
    if (slots[s] != 0)
        return false;
    slots[s] = uint32_t(position + 1);
    ++entries;
    return true;
}

const SampleTags* SampleIndex::find(std::string_view path) const
{
    const auto at = byPath.find(path, rows);
    return at == PathIndex::npos ? nullptr : &rows[at];
}

unsigned int SampleIndex::upsert(const std::vector<SampleTags>& batch)
{
    // Room for every row of the batch at once: a large batch of new rows is copied in once,
    // never moved again by the vector's growth.
    if (rows.capacity() < rows.size() + batch.size())
        rows.reserve(std::max(rows.size() + batch.size(), rows.capacity() + rows.capacity() / 2));
    unsigned int added = 0;
    for (const auto& incoming : batch)
    {
        if (incoming.path.empty())
            continue;
        if (const auto at = byPath.find(incoming.path, rows); at != PathIndex::npos)
        {
            SampleTags merged = incoming;
            merged.keepUserFields(rows[at]);
            rows[at] = std::move(merged);
            continue;
        }
        rows.push_back(incoming);
        byPath.insert(rows.size() - 1, rows);
        ++added;
    }
    return added;
}

void SampleIndex::clear()
{
    rows.clear();
    byPath.clear();
}

void SampleIndex::rebuildIndex()
{
    byPath.clear();
    byPath.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        byPath.insert(i, rows);
}

int SampleIndex::removeUnder(std::string_view prefix)
{
    if (prefix.empty())
        return 0;
    const auto before = rows.size();
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [prefix](const SampleTags& r) {
                                  return r.path.size() >= prefix.size()
                                         && r.path.compare(0, prefix.size(), prefix) == 0;
                              }),
               rows.end());
    rebuildIndex();
    return int(before - rows.size());
}

std::vector<const SampleTags*> SampleIndex::rowsOfInstrument(int instrument) const
{
    if (! isInstrument(instrument))
        return {};
    return rowsWhere(rows, [instrument](const SampleTags& r) { return r.instrument.value == instrument; });
}

std::vector<const SampleTags*> SampleIndex::rowsForUserInstrument(int instrument, std::string_view name) const
{
    if (! isInstrument(instrument) || name.empty())
        return {};
    return rowsWhere(rows, [instrument, name](const SampleTags& r) {
        return r.instrument.value == instrument && r.userInstrument.value && *r.userInstrument.value == name;
    });
}

std::vector<const SampleTags*> SampleIndex::rowsInFamily(int family) const
{
    return rowsWhere(rows, [family](const SampleTags& r) {
        return (r.instrument.value ? familyOf(*r.instrument.value) : -1) == family;
    });
}

std::vector<const SampleTags*> SampleIndex::candidates(int family, int instrument, std::string_view name) const
{
    if (instrument < 0)
        return rowsInFamily(family);
    if (! name.empty())
        if (auto own = rowsForUserInstrument(instrument, name); ! own.empty())
            return own;
    return rowsOfInstrument(instrument);
}

std::string SampleIndex::toCsv() const { return writeTagsCsv(rows); }

SampleIndex SampleIndex::fromCsv(std::string_view text)
{
    // The upsert of the rows read, in file order, done in the read rows' own vector: each row is
    // moved up to its place (or merged into the earlier row of its path), so a table's rows are
    // never held twice.
    SampleIndex index;
    index.rows = readTagsCsv(text);
    auto& rows = index.rows;
    index.byPath.reserve(rows.size());
    size_t kept = 0;
    for (size_t i = 0; i < rows.size(); ++i)
    {
        if (rows[i].path.empty())
            continue;
        if (const auto at = index.byPath.find(rows[i].path, rows); at != PathIndex::npos)
        {
            rows[i].keepUserFields(rows[at]);
            rows[at] = std::move(rows[i]);
            continue;
        }
        if (kept != i)
            rows[kept] = std::move(rows[i]);
        index.byPath.insert(kept++, rows);
    }
    rows.resize(kept);
    return index;
}
} // namespace corvel::library
