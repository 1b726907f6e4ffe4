#include "corvel/library/Crates.h"

#include "corvel/io/Paths.h"
#include "corvel/library/Families.h"
#include "corvel/library/WordTables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <system_error>
#include <thread>

namespace corvel::library
{
namespace
{
bool contains(const std::vector<const SampleTags*>& rows, const SampleTags* row)
{
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

bool hasWords(const SampleTags& row)
{
    const bool genre = row.genre.value && ! row.genre.value->empty();
    const bool genre2 = row.genre2.value && ! row.genre2.value->empty();
    // A style with any word: anything but blanks (styleWords skips empty pieces).
    const bool style = row.style.value && row.style.value->find_first_not_of(' ') != std::string::npos;
    return genre || genre2 || style;
}

// The rows of each instrument and of each family (family -1: rows without an instrument), in row
// order, gathered in one pass over the library for all eight slots.
class RowGroups
{
public:
    explicit RowGroups(const SampleIndex& library) : first(library.rows.data())
    {
        for (const SampleTags& row : library.rows)
        {
            if (! isUsablePath(row.path))
                continue; // kept in the table, never offered: its path names no file here
            const auto& instrument = row.instrument.value;
            if (instrument && *instrument >= 0 && *instrument < kInstrumentCount)
                instruments[size_t(*instrument)].push_back(&row);
            families[size_t((instrument ? familyOf(*instrument) : -1) + 1)].push_back(&row);
        }
    }

    /** An instrument of 0 to 17. */
    const std::vector<const SampleTags*>& ofInstrument(int instrument) const { return instruments[size_t(instrument)]; }
    const std::vector<const SampleTags*>& ofFamily(int family) const { return families[size_t(family + 1)]; }

    /** SampleIndex::candidates for an instrument of 0 to 17. */
    std::vector<const SampleTags*> candidates(int instrument, std::string_view name) const
    {
        if (! name.empty())
        {
            std::vector<const SampleTags*> own;
            for (const SampleTags* row : ofInstrument(instrument))
                if (row->userInstrument.value && *row->userInstrument.value == name)
                    own.push_back(row);
            if (! own.empty())
                return own;
        }
        return ofInstrument(instrument);
    }

    size_t positionOf(const SampleTags* row) const { return size_t(row - first); }

private:
    const SampleTags* first;
    std::array<std::vector<const SampleTags*>, kInstrumentCount> instruments;
    std::array<std::vector<const SampleTags*>, kFamilyCount + 1> families;
};

// Whether a row may be offered for the slot at all (a score of 0 or more), each row scored once
// however many of the slot's lists hold it; what is known is kept by the row's place.
class Offerable
{
public:
    Offerable(const SheetHead& sheetHead, const SlotAsk& slotAsk, const RowGroups& rowGroups, size_t rows)
        : sheet(sheetHead), slot(slotAsk), groups(rowGroups), known(rows, kUnknown)
    {
    }

    bool operator()(const SampleTags* row)
    {
        auto& at = known[groups.positionOf(row)];
        if (at == kUnknown)
            at = row->score(sheet.target, slot) >= 0.0f ? kYes : kNo;
        return at == kYes;
    }

    /** A row known to score 0 or more, or below 0. */
    void mark(const SampleTags* row, bool offered) { known[groups.positionOf(row)] = offered ? kYes : kNo; }

private:
    static constexpr int8_t kUnknown = -1, kNo = 0, kYes = 1;
    const SheetHead& sheet;
    const SlotAsk& slot;
    const RowGroups& groups;
    std::vector<int8_t> known;
};

/** An index in 0..i from whole 32-bit outputs, rejecting the uneven top so every index is as
    likely; spelled out so a seed gives the same crates with every standard library. */
size_t drawIndex(std::mt19937& rng, size_t i)
{
    constexpr uint32_t kMask = 0xFFFFFFFFu;
    const uint32_t m = uint32_t(i) + 1u;
    while (true)
    {
        const uint32_t r = uint32_t(rng());
        if (r / m < kMask / m || kMask % m == uint32_t(i))
            return r % m;
    }
}

bool widensToFamily(int instrument)
{
    constexpr int kKeysPiano = 12, kChords = 13, kLeads = 14;
    return instrument != kKeysPiano && instrument != kChords && instrument != kLeads;
}

/** The row with the highest score, whatever its sign; ties go to the lower path. */
const SampleTags* bestScored(const std::vector<const SampleTags*>& rows, const Target& target, const SlotAsk& slot)
{
    const SampleTags* best = nullptr;
    float bestScore = 0.0f;
    for (const SampleTags* row : rows)
    {
        if (row == nullptr || row->path.empty())
            continue;
        const float score = row->score(target, slot);
        if (best == nullptr || score > bestScore || (score == bestScore && row->path < best->path))
        {
            best = row;
            bestScore = score;
        }
    }
    return best;
}

void topUp(const std::vector<const SampleTags*>& list, const std::vector<const SampleTags*>& ranked,
           Offerable& offerable, std::mt19937& rng, const ServedHistory* served, std::vector<const SampleTags*>& wild)
{
    const int need = int(kMostWildPicks) - int(wild.size());
    if (need <= 0)
        return;
    std::vector<const SampleTags*> eligible;
    for (const SampleTags* row : list)
        if (! contains(ranked, row) && offerable(row) && ! contains(wild, row))
            eligible.push_back(row);
    pickWild(std::move(eligible), rng, served, need, wild);
}
} // namespace

std::vector<const SampleTags*> pickRanked(const std::vector<const SampleTags*>& ranking)
{
    const auto isOneShot = [](const SampleTags* r) { return r->kind.value && *r->kind.value != 0; };
    const auto isLoop = [](const SampleTags* r) { return r->kind.value && *r->kind.value == 0; };
    const auto oneShots = std::count_if(ranking.begin(), ranking.end(), isOneShot);
    const auto loops = std::count_if(ranking.begin(), ranking.end(), isLoop);
    const long q1 = std::min<long>(2, long(oneShots));
    const long q0 = std::min<long>(2, long(loops));

    std::vector<bool> taken(ranking.size(), false);
    long takenOneShots = 0, takenLoops = 0;
    size_t count = 0;
    for (size_t i = 0; i < ranking.size(); ++i)
        if ((isOneShot(ranking[i]) && takenOneShots < q1) || (isLoop(ranking[i]) && takenLoops < q0))
        {
            taken[i] = true;
            ++(isOneShot(ranking[i]) ? takenOneShots : takenLoops);
            ++count;
        }
    for (size_t i = 0; i < ranking.size() && count < kMostRankedPicks; ++i)
        if (! taken[i])
        {
            taken[i] = true;
            ++count;
        }
    std::vector<const SampleTags*> picks;
    for (size_t i = 0; i < ranking.size(); ++i)
        if (taken[i])
            picks.push_back(ranking[i]);
    return picks;
}

void pickWild(std::vector<const SampleTags*> eligible, std::mt19937& rng, const ServedHistory* served, int32_t count,
              std::vector<const SampleTags*>& wild)
{
    for (size_t i = 1; i < eligible.size(); ++i)
        if (const size_t j = drawIndex(rng, i); j != i)
            std::swap(eligible[i], eligible[j]);
    if (served != nullptr)
    {
        const ServedPaths servedPaths(served);
        std::stable_partition(eligible.begin(), eligible.end(),
                              [&servedPaths](const SampleTags* r) { return ! servedPaths.holds(r->path); });
    }
    std::stable_partition(eligible.begin(), eligible.end(), [](const SampleTags* r) { return ! hasWords(*r); });
    const size_t take = std::min(eligible.size(), size_t(std::max(count, 0)));
    wild.insert(wild.end(), eligible.begin(), eligible.begin() + long(take));
}

namespace
{
Crate crateFrom(const RowGroups& groups, size_t rows, const SheetHead& sheet, const SlotAsk& slot, int32_t seed,
                const ServedHistory* served, int32_t slotNumber)
{
    const int instrument = slot.instrument;
    if (instrument < 0 || instrument > 17)
        return {};
    const int group = familyOf(instrument);
    const auto candidates = groups.candidates(instrument, slot.userInstrument);
    const auto ranking = rankCandidates(candidates, sheet.target, slot, seed, int32_t(candidates.size()), served);
    const auto ranked = pickRanked(ranking);

    std::mt19937 rng(uint32_t(seed) ^ (uint32_t(slotNumber) * 0x9E3779B9u) ^ 0x5BD1E995u);
    std::vector<const SampleTags*> wild;
    Offerable offerable(sheet, slot, groups, rows);
    // The ranking scored every candidate: those it holds score 0 or more, the others below 0.
    for (const SampleTags* row : candidates)
        offerable.mark(row, false);
    for (const SampleTags* row : ranking)
        offerable.mark(row, true);
    topUp(candidates, ranked, offerable, rng, served, wild);
    if (! slot.exact && ! slot.userInstrument.empty())
        topUp(groups.ofInstrument(instrument), ranked, offerable, rng, served, wild);
    if (! slot.exact && group != -1 && widensToFamily(instrument))
        topUp(groups.ofFamily(group), ranked, offerable, rng, served, wild);

    Crate crate;
    for (size_t j = 0; j < std::max(ranked.size(), wild.size()); ++j)
    {
        if (j < ranked.size())
            crate.push_back({ ranked[j]->path, false });
        if (j < wild.size())
            crate.push_back({ wild[j]->path, true });
    }
    // Every row scored below zero for the brief (another tempo, a genre it rules out): the part
    // the writer wrote still needs a sample of its instrument, so the best of them is taken.
    if (crate.empty())
        if (const SampleTags* best = bestScored(
                candidates.empty() && ! slot.exact && group != -1 && widensToFamily(instrument) ? groups.ofFamily(group)
                                                                                                : candidates,
                sheet.target, slot))
            crate.push_back({ best->path, false });
    return crate;
}
} // namespace

Crate crateForSlot(const SampleIndex& library, const SheetHead& sheet, const SlotAsk& slot, int32_t seed,
                   const ServedHistory* served, int32_t slotNumber)
{
    return crateFrom(RowGroups(library), library.count(), sheet, slot, seed, served, slotNumber);
}

std::array<Crate, kCrateSlots> cratesForSheet(const SampleIndex& library, const SheetHead& sheet, int32_t seed,
                                              const ServedHistory* served)
{
    const RowGroups groups(library);
    std::array<Crate, kCrateSlots> crates;
    auto fill = [&](int32_t slot) {
        crates[size_t(slot - 1)]
            = crateFrom(groups, library.count(), sheet, sheet.slots[size_t(slot - 1)], seed, served, slot);
    };
    // Each slot's crate is its own (its own random draws from the seed and the slot): on a large
    // library the slots are filled side by side, each on a thread of its own, all read-only.
    constexpr size_t kRowsForThreads = 20000;
    std::vector<std::thread> helpers;
    if (library.count() >= kRowsForThreads)
        try
        {
            for (int32_t slot = 2; slot <= kCrateSlots; ++slot)
                helpers.emplace_back(fill, slot);
        }
        catch (const std::system_error&)
        {
        }
    fill(1);
    for (int32_t slot = int32_t(helpers.size()) + 2; slot <= kCrateSlots; ++slot) // no thread to be had
        fill(slot);
    for (auto& h : helpers)
        h.join();
    return crates;
}

const SampleTags* crateRow(const SampleIndex& library, const CrateEntry& entry) { return library.find(entry.path); }
} // namespace corvel::library
