#pragma once
// The crates a build fills its eight strips from: per slot, ranked picks (the best fits, with room
// kept for one-shots and loops) taken in turn with wild picks (seeded random rows of the
// instrument, widened to its other rows and its family). When nothing fits the brief at all, the
// crate holds the instrument's best row anyway (its family's, when it has none), so a written
// part always finds a sample to play.

#include "corvel/library/Picks.h"

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace corvel::library
{
inline constexpr int kCrateSlots = 8;
inline constexpr size_t kMostRankedPicks = 5;
inline constexpr size_t kMostWildPicks = 5;

/** One entry of a crate. It names its row by path: the kind pass, tagging runs and imports change
    the library's rows while a crate is still being stepped, so a pointer could dangle. */
struct CrateEntry
{
    std::string path;
    bool wild = false; // false for a ranked pick

    bool operator==(const CrateEntry& o) const { return path == o.path && wild == o.wild; }
};

using Crate = std::vector<CrateEntry>;

/** What the picks read of a producer's plan: the brief's target and one request per slot. */
struct SheetHead
{
    Target target;
    std::array<SlotAsk, kCrateSlots> slots;
};

/** Element i is the crate of CREATE slot i + 1. `served` is null when repeats are not avoided. */
std::array<Crate, kCrateSlots> cratesForSheet(const SampleIndex& library, const SheetHead& sheet, int32_t seed,
                                              const ServedHistory* served);

Crate crateForSlot(const SampleIndex& library, const SheetHead& sheet, const SlotAsk& slot, int32_t seed,
                   const ServedHistory* served, int32_t slotNumber);

/** At most 5 rows in ranking order, keeping room for up to two known one-shots and two loops. */
std::vector<const SampleTags*> pickRanked(const std::vector<const SampleTags*>& ranking);

/** Appends up to `count` of the eligible rows, shuffled: rows without genre or style words first,
    unserved before served within each part. */
void pickWild(std::vector<const SampleTags*> eligible, std::mt19937& rng, const ServedHistory* served, int32_t count,
              std::vector<const SampleTags*>& wild);

/** The row an entry names as the library stands now, or null when it is gone. */
const SampleTags* crateRow(const SampleIndex& library, const CrateEntry& entry);
} // namespace corvel::library
