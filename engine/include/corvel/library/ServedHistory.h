#pragma once
// The samples recently served to strips, oldest first. The picks rank a served sample lower so
// that builds do not keep handing the musician the same files.

#include "corvel/library/SampleTags.h"

#include <deque>
#include <string>
#include <string_view>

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
} // namespace corvel::library
