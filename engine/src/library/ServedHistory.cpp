#include "corvel/library/ServedHistory.h"

#include <algorithm>

namespace corvel::library
{
bool wasServed(const ServedHistory& served, std::string_view path)
{
    // Picks ask this of every candidate row: paths of another length are passed over unread.
    return std::any_of(served.begin(), served.end(),
                       [path](const std::string& p) { return p.size() == path.size() && p == path; });
}

float repeatPenalty(const SampleTags& row, const ServedHistory* served)
{
    return served != nullptr && wasServed(*served, row.path) ? kRepeatPenalty : 0.0f;
}

ServedPaths::ServedPaths(const ServedHistory* served)
{
    if (served != nullptr)
        paths.insert(served->begin(), served->end());
}

void noteServed(ServedHistory& served, std::string_view path)
{
    if (path.empty())
        return;
    served.erase(std::remove(served.begin(), served.end(), path), served.end());
    served.emplace_back(path);
    while (served.size() > kServedHistoryLimit)
        served.pop_front();
}

ServedHistory parseServed(std::string_view text)
{
    ServedHistory served;
    while (! text.empty())
    {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (! line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        noteServed(served, line);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return served;
}

std::string servedText(const ServedHistory& served)
{
    std::string text;
    for (const std::string& path : served)
        text.append(path).append("\n");
    return text;
}
} // namespace corvel::library
