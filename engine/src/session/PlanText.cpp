#include "corvel/session/PlanText.h"

#include <algorithm>

namespace corvel::library
{
namespace
{
bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// 1..9 decimal digits, so the value always fits an int.
bool readNumber(std::string_view field, int& value)
{
    if (field.empty() || field.size() > 9)
        return false;
    int v = 0;
    for (char c : field)
    {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = v;
    return true;
}

int clampBars(int bars) { return std::clamp(bars, kMinStepBars, kMaxStepBars); }

bool readStep(std::string_view token, PlanStep& step)
{
    std::string_view fields[4];
    int count = 0;
    for (size_t from = 0; count < 4;)
    {
        const size_t colon = token.find(':', from);
        if (colon == std::string_view::npos || count == 3)
        {
            // The fourth field ends at the next colon; whatever follows is ignored.
            fields[count++]
                = token.substr(from, colon == std::string_view::npos ? std::string_view::npos : colon - from);
            break;
        }
        fields[count++] = token.substr(from, colon - from);
        from = colon + 1;
    }

    int column = 0, bars = 0;
    if (count < 2 || ! readNumber(fields[0], column) || ! readNumber(fields[1], bars))
        return false;
    step.column = column;
    step.bars = clampBars(bars);
    int type = -1;
    step.type = count > 2 && readNumber(fields[2], type) ? type : -1;
    step.variant = count > 3 && fields[3] == "1";
    return true;
}
} // namespace

std::string formatPlan(const SongPlan& plan)
{
    std::string text;
    for (const auto& step : plan)
    {
        if (! text.empty())
            text += ' ';
        text += std::to_string(step.column);
        text += ':';
        text += std::to_string(clampBars(step.bars));
        if (step.type >= 0 || step.variant)
        {
            text += ':';
            if (step.type >= 0)
                text += std::to_string(step.type);
            if (step.variant)
                text += ":1";
        }
    }
    return text;
}

SongPlan parsePlan(std::string_view text)
{
    SongPlan plan;
    size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && isSeparator(text[i]))
            ++i;
        const size_t begin = i;
        while (i < text.size() && ! isSeparator(text[i]))
            ++i;
        PlanStep step;
        if (i > begin && readStep(text.substr(begin, i - begin), step))
            plan.push_back(step);
    }
    return plan;
}

int stepBar(const SongPlan& plan, int stepIndex, std::int64_t barCount)
{
    if (stepIndex < 0 || stepIndex >= (int) plan.size())
        return 0;
    const std::int64_t bars = std::max(1, plan[(size_t) stepIndex].bars);
    return (int) (((barCount % bars) + bars) % bars);
}

int nextStep(const SongPlan& plan, int stepIndex)
{
    if (plan.empty())
        return -1;
    if (stepIndex < 0 || stepIndex >= (int) plan.size() - 1)
        return 0;
    return stepIndex + 1;
}

int findStep(const SongPlan& plan, int column, int afterIndex)
{
    const int size = (int) plan.size();
    if (size == 0)
        return -1;
    const int begin = afterIndex < 0 || afterIndex >= size ? 0 : (afterIndex + 1) % size;
    for (int k = 0; k < size; ++k)
    {
        const int index = (begin + k) % size;
        if (plan[(size_t) index].column == column)
            return index;
    }
    return -1;
}
} // namespace corvel::library
