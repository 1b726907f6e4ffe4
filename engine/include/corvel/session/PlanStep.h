#pragma once
// One step of a grid row's song plan.

#include <vector>

namespace corvel
{
struct PlanStep
{
    int column = 0;
    int bars = 8;         // 1..128; 8 for a step the grid makes itself
    int type = -1;        // section kind: 0 intro, 1 verse, 2 build-up, 3 chorus, 4 post-chorus, 5 bridge; -1 none
    bool variant = false; // play the cell's variant notes instead of its own

    bool operator==(const PlanStep& o) const
    {
        return column == o.column && bars == o.bars && type == o.type && variant == o.variant;
    }
    bool operator!=(const PlanStep& o) const { return ! (*this == o); }
};

using SongPlan = std::vector<PlanStep>;

constexpr int kMinStepBars = 1;
constexpr int kMaxStepBars = 128;
constexpr int kDefaultStepBars = 8;
} // namespace corvel
