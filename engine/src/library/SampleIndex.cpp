#include "corvel/library/SampleIndex.h"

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
    std::vector<const SampleTags*> out;
    for (const auto& r : rows)
        if (keep(r))
            out.push_back(&r);
    return out;
}

bool isInstrument(int instrument)
{
    return instrument >= 0 && instrument < kInstrumentCount;
}
} // namespace

const SampleTags* SampleIndex::find(std::string_view path) const
{
    const auto it = byPath.find(std::string(path));
    return it == byPath.end() ? nullptr : &rows[it->second];
}

unsigned int SampleIndex::upsert(const std::vector<SampleTags>& batch)
{
    unsigned int added = 0;
    for (const auto& incoming : batch)
    {
        if (incoming.path.empty())
            continue;
        const auto [it, isNew] = byPath.try_emplace(incoming.path, rows.size());
        if (isNew)
        {
            rows.push_back(incoming);
            ++added;
            continue;
        }
        SampleTags merged = incoming;
        merged.keepUserFields(rows[it->second]);
        rows[it->second] = std::move(merged);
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
        byPath.try_emplace(rows[i].path, i);
}

int SampleIndex::removeUnder(std::string_view prefix)
{
    if (prefix.empty())
        return 0;
    const auto before = rows.size();
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [prefix](const SampleTags& r) {
                                  return r.path.size() >= prefix.size() && r.path.compare(0, prefix.size(), prefix) == 0;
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

std::string SampleIndex::toCsv() const
{
    return writeTagsCsv(rows);
}

SampleIndex SampleIndex::fromCsv(std::string_view text)
{
    SampleIndex index;
    index.upsert(readTagsCsv(text));
    index.rebuildIndex();
    return index;
}
} // namespace corvel::library
