#include "corvel/session/PlanText.h"
#include "corvel/session/SceneGrid.h"

#include <gtest/gtest.h>
#include <random>

using corvel::SceneCell;
using corvel::SceneGrid;
namespace lib = corvel::library;

namespace
{
SceneCell usedCell(const std::string& name = "x", bool fill = false)
{
    SceneCell cell;
    cell.used = true;
    cell.name = name;
    cell.fill = fill;
    cell.knobs = !fill;
    return cell;
}

void store(SceneGrid& grid, int row, int column, bool fill = false)
{
    *grid.cellAt(row, column) = usedCell(std::to_string(row) + "," + std::to_string(column), fill);
    grid.syncPlan(row);
}

std::string plan(const SceneGrid& grid, int row) { return lib::formatPlan(grid.planFor(row)); }

void expectShape(const SceneGrid& grid, const std::string& when)
{
    ASSERT_EQ(grid.cells.size(), (size_t) grid.rows() * (size_t) grid.columns()) << when;
    ASSERT_EQ(grid.plans.size(), (size_t) grid.rows()) << when;
}
} // namespace

TEST(SceneGrid, FreshGridIsFiveByFiveAndEmpty)
{
    const SceneGrid grid;
    EXPECT_EQ(grid.rows(), 5);
    EXPECT_EQ(grid.columns(), 5);
    expectShape(grid, "fresh");
    for (int r = 0; r < 5; ++r)
    {
        EXPECT_FALSE(grid.rowHasCells(r));
        EXPECT_TRUE(grid.planFor(r).empty());
    }
    EXPECT_EQ(grid.cellAt(5, 0), nullptr);
    EXPECT_EQ(grid.cellAt(0, -1), nullptr);
    EXPECT_FALSE(grid.rowHasCells(-1));
    EXPECT_FALSE(grid.rowIsFill(9));
}

TEST(SceneGrid, InsertRowClampsAndShiftsRowsDown)
{
    SceneGrid grid;
    store(grid, 0, 0);
    grid.rowNames[0] = "top";
    grid.insertRow(-3);
    EXPECT_EQ(grid.rows(), 6);
    EXPECT_EQ(grid.rowNames[0], "");
    EXPECT_EQ(grid.rowNames[1], "top");
    EXPECT_EQ(grid.cellAt(1, 0)->name, "0,0");
    EXPECT_FALSE(grid.cellAt(0, 0)->used);

    grid.insertRow(99);
    EXPECT_EQ(grid.rows(), 7);
    EXPECT_FALSE(grid.rowHasCells(6));
    expectShape(grid, "inserted");
}

TEST(SceneGrid, AddColumnKeepsCellsInPlace)
{
    SceneGrid grid;
    grid.rowNames.resize(2);
    grid.columnNames.resize(2);
    grid.plans.resize(2);
    grid.cells.assign(4, SceneCell {});
    store(grid, 1, 1);
    store(grid, 0, 1);
    grid.addColumn();
    expectShape(grid, "grown");
    EXPECT_EQ(grid.columns(), 3);
    EXPECT_EQ(&grid.cells[4], grid.cellAt(1, 1));
    EXPECT_EQ(grid.cells[4].name, "1,1");
    EXPECT_EQ(grid.cellAt(0, 1)->name, "0,1");
    EXPECT_FALSE(grid.cellAt(0, 2)->used);
    EXPECT_FALSE(grid.cellAt(1, 2)->used);
}

TEST(SceneGrid, DefaultPlanFollowsUsedCellsAndFillRowsHaveNone)
{
    SceneGrid grid;
    store(grid, 0, 0);
    store(grid, 0, 3);
    EXPECT_EQ(plan(grid, 0), "0:8 3:8");
    EXPECT_TRUE(grid.plans[0].empty()); // computed, not stored

    store(grid, 1, 1, true);
    store(grid, 1, 2);
    grid.plans[1] = lib::parsePlan("2:4");
    EXPECT_TRUE(grid.rowIsFill(1));
    EXPECT_TRUE(grid.planFor(1).empty());
    grid.setStepBars(1, 2, 16);
    grid.syncPlan(1);
    EXPECT_EQ(lib::formatPlan(grid.plans[1]), "2:4");
}

TEST(SceneGrid, SyncKeepsStoredOrderDropsGoneCellsAndAddsNewOnes)
{
    SceneGrid grid;
    store(grid, 0, 0);
    store(grid, 0, 3);
    grid.plans[0] = lib::parsePlan("3:4 0:8 3:2 9:8 -1:8");
    grid.clearCell(0, 3);
    EXPECT_EQ(plan(grid, 0), "0:8");
    store(grid, 0, 1);
    EXPECT_EQ(plan(grid, 0), "0:8 1:8");

    grid.plans[0] = lib::parsePlan("1:4:2 0:2");
    store(grid, 0, 2);
    store(grid, 0, 4);
    EXPECT_EQ(plan(grid, 0), "1:4:2 0:2 2:8 4:8"); // no step right of them: appended

    grid.plans[0] = lib::parsePlan("4:2 0:2");
    grid.clearCell(0, 2);
    store(grid, 0, 3);
    EXPECT_EQ(plan(grid, 0), "1:8 3:8 4:2 0:2"); // before the first step not left of them
}

TEST(SceneGrid, SetStepBarsClampsAndStoresTheDefaultPlanFirst)
{
    SceneGrid grid;
    store(grid, 0, 0);
    store(grid, 0, 2);
    grid.setStepBars(0, 2, 300);
    EXPECT_EQ(lib::formatPlan(grid.plans[0]), "0:8 2:128");
    grid.setStepBars(0, 0, 0);
    EXPECT_EQ(plan(grid, 0), "0:1 2:128");

    grid.plans[0] = lib::parsePlan("2:8 0:8 2:4:3");
    grid.setStepBars(0, 2, 16);
    EXPECT_EQ(plan(grid, 0), "2:16 0:8 2:16:3");

    const auto before = grid.plans;
    grid.setStepBars(0, 5, 4);
    grid.setStepBars(-1, 0, 4);
    grid.setStepBars(7, 0, 4);
    EXPECT_EQ(grid.plans, before);
}

TEST(SceneGrid, RandomEditsKeepTheShape)
{
    std::mt19937 rng(2024);
    SceneGrid grid;
    for (int step = 0; step < 2000; ++step)
    {
        const int r = (int) (rng() % 12) - 3, c = (int) (rng() % 12) - 3;
        std::string what;
        switch (rng() % 9)
        {
            case 0: grid.insertRow(r * 4); what = "insert " + std::to_string(r * 4); break;
            case 1: if (grid.rows() < 30) grid.appendRow(); what = "append"; break;
            case 2: if (grid.columns() < 30) grid.addColumn(); what = "column"; break;
            case 3:
                for (int k = 0; k < grid.columns(); ++k)
                    grid.clearCell(r, k);
                what = "clear row";
                break;
            case 4:
                for (int k = 0; k < grid.rows(); ++k)
                    grid.clearCell(k, c);
                what = "clear column";
                break;
            case 5: grid.setStepBars(r, c, (int) (rng() % 300) - 50); what = "bars"; break;
            case 6: grid.syncPlan(r); what = "sync"; break;
            default:
                if (auto* cell = grid.cellAt(r, c))
                {
                    *cell = usedCell("r", rng() % 7 == 0);
                    grid.syncPlan(r);
                }
                what = "store";
                break;
        }
        expectShape(grid, std::to_string(step) + " " + what);
        for (int row = 0; row < grid.rows(); ++row)
            for (const auto& s : grid.planFor(row))
            {
                ASSERT_TRUE(s.bars >= 1 && s.bars <= 128) << step;
                if (!grid.plans[(size_t) row].empty())
                    continue; // stored plans are brought in line only by sync
                ASSERT_TRUE(grid.cellAt(row, s.column) && grid.cellAt(row, s.column)->used) << step;
            }
    }
}
