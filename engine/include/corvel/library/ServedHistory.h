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

/** An entry equals the path byte for byte. */
bool wasServed(const ServedHistory& served, std::string_view path);

/** kRepeatPenalty when a history is given and holds the row's path, else 0. */
float repeatPenalty(const SampleTags& row, const ServedHistory* served);
} // namespace corvel::library
