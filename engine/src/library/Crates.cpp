#include "corvel/library/Crates.h"

#include <algorithm>
#include <unordered_map>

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

// Whether a row may be offered for the slot at all (a score of 0 or more), each row scored once
// however many of the slot's lists hold it.
class Offerable
{
public:
    Offerable(const SheetHead& sheetHead, const SlotAsk& slotAsk) : sheet(sheetHead), slot(slotAsk) {}

    bool operator()(const SampleTags* row)
    {
        const auto [at, isNew] = known.try_emplace(row, false);
        if (isNew)
            at->second = row->score(sheet.target, slot) >= 0.0f;
        return at->second;
    }

    /** A row known to score 0 or more. */
    void mark(const SampleTags* row) { known[row] = true; }

private:
    const SheetHead& sheet;
    const SlotAsk& slot;
    std::unordered_map<const SampleTags*, bool> known;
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
        std::stable_partition(eligible.begin(), eligible.end(),
                              [served](const SampleTags* r) { return ! wasServed(*served, r->path); });
    std::stable_partition(eligible.begin(), eligible.end(), [](const SampleTags* r) { return ! hasWords(*r); });
    const size_t take = std::min(eligible.size(), size_t(std::max(count, 0)));
    wild.insert(wild.end(), eligible.begin(), eligible.begin() + long(take));
}

Crate crateForSlot(const SampleIndex& library, const SheetHead& sheet, const SlotAsk& slot, int32_t seed,
                   const ServedHistory* served, int32_t slotNumber)
{
    const int instrument = slot.instrument;
    if (instrument < 0 || instrument > 17)
        return {};
    const int group = familyOf(instrument);
    const auto candidates = library.candidates(group, instrument, slot.userInstrument);
    const auto ranking =
        rankCandidates(candidates, sheet.target, slot, seed, int32_t(candidates.size()), served);
    const auto ranked = pickRanked(ranking);

    std::mt19937 rng(uint32_t(seed) ^ (uint32_t(slotNumber) * 0x9E3779B9u) ^ 0x5BD1E995u);
    std::vector<const SampleTags*> wild;
    Offerable offerable(sheet, slot);
    for (const SampleTags* row : ranking) // ranked already: each scored 0 or more
        offerable.mark(row);
    topUp(candidates, ranked, offerable, rng, served, wild);
    if (! slot.exact && ! slot.userInstrument.empty())
        topUp(library.rowsOfInstrument(instrument), ranked, offerable, rng, served, wild);
    if (! slot.exact && group != -1 && widensToFamily(instrument))
        topUp(library.rowsInFamily(group), ranked, offerable, rng, served, wild);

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
        if (const SampleTags* best = bestScored(candidates.empty() && ! slot.exact && group != -1
                                                        && widensToFamily(instrument)
                                                    ? library.rowsInFamily(group)
                                                    : candidates,
                                                sheet.target, slot))
            crate.push_back({ best->path, false });
    return crate;
}

std::array<Crate, kCrateSlots> cratesForSheet(const SampleIndex& library, const SheetHead& sheet, int32_t seed,
                                             const ServedHistory* served)
{
    std::array<Crate, kCrateSlots> crates;
    for (int32_t slot = 1; slot <= kCrateSlots; ++slot)
        crates[size_t(slot - 1)] = crateForSlot(library, sheet, sheet.slots[size_t(slot - 1)], seed, served, slot);
    return crates;
}

const SampleTags* crateRow(const SampleIndex& library, const CrateEntry& entry)
{
    return library.find(entry.path);
}
} // namespace corvel::library
