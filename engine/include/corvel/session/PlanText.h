#pragma once
// The one-line text of a song plan ("col:bars[:type[:variant]]", steps separated by blanks) and
// the queries the song uses to walk a plan while the transport runs.

#include "corvel/session/PlanStep.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace corvel::library
{
/** Single spaces between steps; bars are written cut to 1..128. */
std::string formatPlan(const SongPlan& plan);

/** Keeps only well-formed steps; any run of spaces, tabs, CR and LF separates them. */
SongPlan parsePlan(std::string_view text);

/** The bar within step `stepIndex` after `barCount` bars since it began, 0..bars-1 (a negative
    count wraps from the end); 0 for an invalid index. */
int stepBar(const SongPlan& plan, int stepIndex, std::int64_t barCount);

/** The step after `stepIndex`; the last (or a negative index) loops back to 0; -1 for an empty plan. */
int nextStep(const SongPlan& plan, int stepIndex);

/** The first step after `afterIndex` (cyclically) that plays `column`; -1 when none does. An
    index outside the plan searches from step 0. */
int findStep(const SongPlan& plan, int column, int afterIndex);
} // namespace corvel::library
