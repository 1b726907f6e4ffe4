#pragma once
// Scoring library rows against what a brief and one strip ask for, and ranking them into pick
// lists. A negative score keeps a row off the list altogether.

#include "corvel/library/Brief.h"
#include "corvel/library/Families.h"
#include "corvel/library/SampleIndex.h"
#include "corvel/library/ServedHistory.h"
#include "corvel/library/WordTables.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvel::library
{
/** The most style words a strip's request carries. */
inline constexpr int kMaxSlotStyleTags = 3;

/** One strip's request in a producer's plan. */
struct SlotAsk
{
    int32_t instrument = -1;
    std::string userInstrument;                                // one of the musician's instruments, or empty
    std::vector<std::string> styleWords;                       // the first three count, weighted 3, 2 and 1
    std::optional<std::pair<std::string, std::string>> folder; // name and path prefix
    bool oneShot = false; // the slot plays one-shots in a pattern, so known one-shots go first
    bool exact = false;   // the plan named the instrument itself: wild picks do not widen
    bool hasPart = false; // its writer wrote notes for the strip
};

inline constexpr float kFolderBonus = 7.0f;

/** The folder's path prefix is not empty, is shorter than the path and begins it (bytes). */
bool isUnderFolder(std::string_view path, const std::pair<std::string, std::string>& folder);

/** The score with an empty slot request. */
float scoreForTarget(const SampleTags& row, const Target& target);

/** The first `count` rows with a score of 0 or more, best first. The same seed, rows and
    history always give the same order: equal keys fall back to the path. */
std::vector<const SampleTags*> rankCandidates(const std::vector<const SampleTags*>& rows, const Target& target,
                                              const SlotAsk& slot, int32_t seed, int32_t count,
                                              const ServedHistory* served);

/** Per family 0 to 7, the top of its ranking with an empty slot request, or null. */
std::array<const SampleTags*, kFamilyCount> bestPerFamily(const SampleIndex& index, const Target& target, int32_t seed,
                                                          const ServedHistory* served);

/** The style words used by the instrument's rows, the most used first (ties in table order). */
std::vector<std::string> stylesOfInstrument(const SampleIndex& index, int instrument);

/** The style words counted at least once (counts by kStyleWords position), the most used first;
    equal counts keep the table's order. */
std::vector<std::string> mostUsedStyles(const std::array<int, std::size(kStyleWords)>& counts);

/** stylesOfInstrument of every instrument (element i for instrument i), from one pass. */
std::array<std::vector<std::string>, kInstrumentCount> stylesOfInstruments(const SampleIndex& index);
} // namespace corvel::library
