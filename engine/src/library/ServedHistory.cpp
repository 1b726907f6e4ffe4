#include "corvel/library/ServedHistory.h"

#include <algorithm>

namespace corvel::library
{
bool wasServed(const ServedHistory& served, std::string_view path)
{
    return std::find(served.begin(), served.end(), path) != served.end();
}

float repeatPenalty(const SampleTags& row, const ServedHistory* served)
{
    return served != nullptr && wasServed(*served, row.path) ? kRepeatPenalty : 0.0f;
}
} // namespace corvel::library
