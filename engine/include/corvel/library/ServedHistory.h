#pragma once
// The samples recently served to strips, oldest first. The picks rank a served sample lower so
// that builds do not keep handing the musician the same files.

#include "corvel/library/SampleTags.h"

#include <deque>
#include <string>
#include <string_view>
#include <unordered_set>

namespace corvel::library
{
using ServedHistory = std::deque<std::string>;

inline constexpr float kRepeatPenalty = 1.0f;
inline constexpr size_t kServedHistoryLimit = 100;

/** Moves the path to the back (the most recent), dropping the oldest beyond 100; an empty path
    changes nothing. */
void noteServed(ServedHistory& served, std::string_view path);

/** The history of "samples-served.txt": lines at LF, one CR dropped from a line's end, each
    recorded through noteServed in file order. */
ServedHistory parseServed(std::string_view text);

/** Each path followed by LF, oldest first. */
std::string servedText(const ServedHistory& served);

/** An entry equals the path byte for byte. */
bool wasServed(const ServedHistory& served, std::string_view path);

/** kRepeatPenalty when a history is given and holds the row's path, else 0. */
float repeatPenalty(const SampleTags& row, const ServedHistory* served);

/** wasServed for many rows in turn: the history's paths in a hash set, so that a ranking of
    thousands of rows does not walk the hundred paths for each. Views into the history, which
    must outlive it unchanged. */
class ServedPaths
{
public:
    /** No history (null) holds nothing. */
    explicit ServedPaths(const ServedHistory* served);
    bool holds(std::string_view path) const { return ! paths.empty() && paths.count(path) > 0; }
    /** kRepeatPenalty for a served row, else 0. */
    float penaltyOf(const SampleTags& row) const { return holds(row.path) ? kRepeatPenalty : 0.0f; }

private:
    std::unordered_set<std::string_view> paths;
};
} // namespace corvel::library
