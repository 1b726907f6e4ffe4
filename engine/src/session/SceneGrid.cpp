#include "corvel/session/SceneGrid.h"

#include "corvel/session/PlanText.h"

#include <algorithm>

namespace corvel
{
SceneGrid::SceneGrid()
    : rowNames((size_t) kFreshRows), columnNames((size_t) kFreshColumns), cells((size_t) (kFreshRows * kFreshColumns)),
      plans((size_t) kFreshRows)
{
}

SceneCell* SceneGrid::cellAt(int row, int column)
{
    return validRow(row) && validColumn(column) ? &cells[(size_t) (row * columns() + column)] : nullptr;
}

const SceneCell* SceneGrid::cellAt(int row, int column) const
{
    return const_cast<SceneGrid*>(this)->cellAt(row, column);
}

void SceneGrid::appendRow() { insertRow(rows()); }

void SceneGrid::insertRow(int index)
{
    index = std::clamp(index, 0, rows());
    cells.insert(cells.begin() + (std::ptrdiff_t) index * columns(), (size_t) columns(), SceneCell{});
    rowNames.insert(rowNames.begin() + index, std::string());
    plans.insert(plans.begin() + index, SongPlan{});
}

void SceneGrid::addColumn()
{
    const int oldColumns = columns(), newColumns = oldColumns + 1;
    std::vector<SceneCell> grown((size_t) (rows() * newColumns));
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < oldColumns; ++c)
            grown[(size_t) (r * newColumns + c)] = std::move(cells[(size_t) (r * oldColumns + c)]);
    cells = std::move(grown);
    columnNames.emplace_back();
}

void SceneGrid::clearCell(int row, int column)
{
    if (auto* cell = cellAt(row, column))
    {
        *cell = SceneCell{};
        syncPlan(row);
    }
}

void SceneGrid::moveRow(int from, int to)
{
    if (! validRow(from) || ! validRow(to) || from == to)
        return;
    const auto first = [this](int row) { return cells.begin() + (std::ptrdiff_t) row * columns(); };
    // A rotation keeps every other row in order: the row lands at `to` counted after the removal.
    if (from < to)
    {
        std::rotate(first(from), first(from + 1), first(to + 1));
        std::rotate(rowNames.begin() + from, rowNames.begin() + from + 1, rowNames.begin() + to + 1);
        std::rotate(plans.begin() + from, plans.begin() + from + 1, plans.begin() + to + 1);
    }
    else
    {
        std::rotate(first(to), first(from), first(from + 1));
        std::rotate(rowNames.begin() + to, rowNames.begin() + from, rowNames.begin() + from + 1);
        std::rotate(plans.begin() + to, plans.begin() + from, plans.begin() + from + 1);
    }
}

void SceneGrid::moveColumn(int from, int to)
{
    if (! validColumn(from) || ! validColumn(to) || from == to)
        return;
    const int count = columns();
    std::vector<int> order; // order[new index] = old index
    for (int c = 0; c < count; ++c)
        if (c != from)
            order.push_back(c);
    order.insert(order.begin() + to, from);

    std::vector<int> newIndex((size_t) count);
    std::vector<SceneCell> moved(cells.size());
    std::vector<std::string> names((size_t) count);
    for (int n = 0; n < count; ++n)
    {
        const int old = order[(size_t) n];
        newIndex[(size_t) old] = n;
        names[(size_t) n] = std::move(columnNames[(size_t) old]);
        for (int r = 0; r < rows(); ++r)
            moved[(size_t) (r * count + n)] = std::move(cells[(size_t) (r * count + old)]);
    }
    cells = std::move(moved);
    columnNames = std::move(names);
    for (auto& plan : plans)
        for (auto& step : plan)
            if (validColumn(step.column))
                step.column = newIndex[(size_t) step.column];
}

int SceneGrid::indexAfterMove(int index, int from, int to)
{
    if (index < 0 || from < 0)
        return index;
    if (index == from)
        return to;
    if (to < 0)
        return index > from ? index - 1 : index;
    if (from < to && index > from && index <= to)
        return index - 1;
    if (to < from && index >= to && index < from)
        return index + 1;
    return index;
}

bool SceneGrid::removeRow(int row)
{
    if (! validRow(row) || rows() < 2)
        return false;
    const auto first = cells.begin() + (std::ptrdiff_t) row * columns();
    cells.erase(first, first + columns());
    rowNames.erase(rowNames.begin() + row);
    plans.erase(plans.begin() + row);
    return true;
}

bool SceneGrid::removeColumn(int column)
{
    if (! validColumn(column) || columns() < 2)
        return false;
    const int oldColumns = columns();
    std::vector<SceneCell> kept;
    kept.reserve((size_t) (rows() * (oldColumns - 1)));
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < oldColumns; ++c)
            if (c != column)
                kept.push_back(std::move(cells[(size_t) (r * oldColumns + c)]));
    cells = std::move(kept);
    columnNames.erase(columnNames.begin() + column);
    for (auto& plan : plans)
    {
        plan.erase(std::remove_if(plan.begin(), plan.end(), [column](const PlanStep& s) { return s.column == column; }),
                   plan.end());
        for (auto& step : plan)
            if (step.column > column)
                --step.column;
    }
    return true;
}

bool SceneGrid::rowHasCells(int row) const
{
    for (int c = 0; validRow(row) && c < columns(); ++c)
        if (cellAt(row, c)->used)
            return true;
    return false;
}

bool SceneGrid::rowIsFill(int row) const
{
    for (int c = 0; validRow(row) && c < columns(); ++c)
        if (const auto* cell = cellAt(row, c); cell->used)
            return cell->fill;
    return false;
}

SongPlan SceneGrid::defaultPlan(int row) const
{
    SongPlan plan;
    for (int c = 0; c < columns(); ++c)
        if (cellAt(row, c)->used)
            plan.push_back({ c, kDefaultStepBars, -1, false });
    return plan;
}

SongPlan SceneGrid::planFor(int row) const
{
    if (! validRow(row) || rowIsFill(row))
        return {};
    const auto& stored = plans[(size_t) row];
    return stored.empty() ? defaultPlan(row) : stored;
}

void SceneGrid::syncPlan(int row)
{
    if (! validRow(row) || rowIsFill(row) || plans[(size_t) row].empty())
        return;
    auto& plan = plans[(size_t) row];
    plan.erase(std::remove_if(plan.begin(), plan.end(),
                              [&](const PlanStep& s) {
                                  const auto* cell = cellAt(row, s.column);
                                  return cell == nullptr || ! cell->used;
                              }),
               plan.end());

    for (int c = 0; c < columns(); ++c)
    {
        if (! cellAt(row, c)->used || library::findStep(plan, c, -1) >= 0)
            continue;
        const auto at = std::find_if(plan.begin(), plan.end(), [c](const PlanStep& s) { return s.column >= c; });
        plan.insert(at, { c, kDefaultStepBars, -1, false });
    }
}

void SceneGrid::setStepBars(int row, int column, int bars)
{
    if (! validRow(row) || ! validColumn(column) || rowIsFill(row))
        return;
    bars = std::clamp(bars, kMinStepBars, kMaxStepBars);
    auto& plan = plans[(size_t) row];
    if (plan.empty())
        plan = defaultPlan(row);
    for (auto& step : plan)
        if (step.column == column)
            step.bars = bars;
}
} // namespace corvel
