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
    cell.knobs = ! fill;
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
    grid.cells.assign(4, SceneCell{});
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

namespace
{
// A grid of `rows` x `columns` whose every cell is used and named "r,c", rows named "R<r>".
SceneGrid filledGrid(int rows, int columns)
{
    SceneGrid grid;
    grid.rowNames.assign((size_t) rows, {});
    grid.columnNames.assign((size_t) columns, {});
    grid.plans.assign((size_t) rows, {});
    grid.cells.assign((size_t) (rows * columns), SceneCell{});
    for (int r = 0; r < rows; ++r)
    {
        grid.rowNames[(size_t) r] = "R" + std::to_string(r);
        for (int c = 0; c < columns; ++c)
            store(grid, r, c);
    }
    for (int c = 0; c < columns; ++c)
        grid.columnNames[(size_t) c] = "C" + std::to_string(c);
    return grid;
}
} // namespace

TEST(SceneGrid, MoveRowCarriesCellsNamesAndPlans)
{
    struct Case
    {
        int from, to;
        const char* order; // row names after the move
    };
    // clang-format off
    const Case cases[] = {
        { 0, 2, "R1 R2 R0 R3" }, { 3, 0, "R3 R0 R1 R2" }, { 1, 3, "R0 R2 R3 R1" },
        { 2, 2, "R0 R1 R2 R3" }, { -1, 2, "R0 R1 R2 R3" }, { 0, 4, "R0 R1 R2 R3" },
    };
    // clang-format on
    for (const auto& k : cases)
    {
        auto grid = filledGrid(4, 2);
        for (int r = 0; r < 4; ++r)
            grid.plans[(size_t) r] = lib::parsePlan(std::to_string(r % 2) + ":" + std::to_string(r + 1));
        grid.moveRow(k.from, k.to);
        expectShape(grid, "moved");
        std::string names;
        for (int r = 0; r < 4; ++r)
        {
            names += (r ? " " : "") + grid.rowNames[(size_t) r];
            const int was = std::stoi(grid.rowNames[(size_t) r].substr(1));
            EXPECT_EQ(grid.cellAt(r, 1)->name, std::to_string(was) + ",1") << k.from << "->" << k.to;
            EXPECT_EQ(lib::formatPlan(grid.plans[(size_t) r]), std::to_string(was % 2) + ":" + std::to_string(was + 1));
        }
        EXPECT_EQ(names, k.order) << k.from << "->" << k.to;
    }
}

TEST(SceneGrid, AnIndexFollowsItsRowThroughMovesAndRemovals)
{
    for (int from = 0; from < 4; ++from)
        for (int to = -1; to < 4; ++to)
        {
            auto grid = filledGrid(4, 2);
            if (to < 0)
                grid.removeRow(from);
            else
                grid.moveRow(from, to);
            for (int was = 0; was < 4; ++was)
            {
                const int now = corvel::SceneGrid::indexAfterMove(was, from, to);
                if (now < 0)
                    EXPECT_TRUE(was == from && to < 0);
                else
                    EXPECT_EQ(grid.rowNames[(size_t) now], "R" + std::to_string(was)) << from << "->" << to;
            }
        }
    EXPECT_EQ(corvel::SceneGrid::indexAfterMove(-1, 0, 2), -1) << "no row stays no row";
}

TEST(SceneGrid, MoveColumnRenumbersEveryPlanStep)
{
    auto grid = filledGrid(2, 4);
    grid.plans[0] = lib::parsePlan("0:4 1:8 2:16 3:2 0:1");
    grid.plans[1] = lib::parsePlan("2:8 9:8");
    grid.moveColumn(0, 2);
    expectShape(grid, "moved");
    EXPECT_EQ(grid.columnNames, (std::vector<std::string>{ "C1", "C2", "C0", "C3" }));
    EXPECT_EQ(grid.cellAt(1, 2)->name, "1,0");
    EXPECT_EQ(grid.cellAt(0, 0)->name, "0,1");
    EXPECT_EQ(lib::formatPlan(grid.plans[0]), "2:4 0:8 1:16 3:2 2:1");
    EXPECT_EQ(lib::formatPlan(grid.plans[1]), "1:8 9:8"); // a step of no column is left as it was

    grid.moveColumn(3, 0);
    EXPECT_EQ(grid.columnNames, (std::vector<std::string>{ "C3", "C1", "C2", "C0" }));
    EXPECT_EQ(lib::formatPlan(grid.plans[0]), "3:4 1:8 2:16 0:2 3:1");
    for (int c = 0; c < 4; ++c) // the step still plays the cell it played before
        EXPECT_EQ(grid.cellAt(0, c)->name, "0," + grid.columnNames[(size_t) c].substr(1));

    grid.moveColumn(1, 1);
    grid.moveColumn(1, 4);
    grid.moveColumn(-1, 0);
    EXPECT_EQ(grid.columnNames, (std::vector<std::string>{ "C3", "C1", "C2", "C0" }));
}

TEST(SceneGrid, RemovingDropsStepsAndKeepsTheLastRowAndColumn)
{
    auto grid = filledGrid(2, 3);
    grid.plans[0] = lib::parsePlan("0:4 1:8 2:16 1:2");
    EXPECT_TRUE(grid.removeColumn(1));
    expectShape(grid, "column gone");
    EXPECT_EQ(grid.columnNames, (std::vector<std::string>{ "C0", "C2" }));
    EXPECT_EQ(grid.cellAt(1, 1)->name, "1,2");
    EXPECT_EQ(lib::formatPlan(grid.plans[0]), "0:4 1:16");

    EXPECT_TRUE(grid.removeRow(0));
    expectShape(grid, "row gone");
    EXPECT_EQ(grid.rowNames, (std::vector<std::string>{ "R1" }));
    EXPECT_EQ(grid.cellAt(0, 0)->name, "1,0");

    EXPECT_FALSE(grid.removeRow(0));
    EXPECT_FALSE(grid.removeRow(3));
    EXPECT_FALSE(grid.removeColumn(2));
    EXPECT_TRUE(grid.removeColumn(0));
    EXPECT_FALSE(grid.removeColumn(0));
    EXPECT_EQ(grid.rows(), 1);
    EXPECT_EQ(grid.columns(), 1);
    expectShape(grid, "last cell");
}

TEST(SceneGrid, RandomEditsKeepTheShape)
{
    std::mt19937 rng(2024);
    SceneGrid grid;
    for (int step = 0; step < 2000; ++step)
    {
        const int r = (int) (rng() % 12) - 3, c = (int) (rng() % 12) - 3;
        std::string what;
        switch (rng() % 13)
        {
        case 9:
            grid.moveRow(r, c);
            what = "move row";
            break;
        case 10:
            grid.moveColumn(r, c);
            what = "move column";
            break;
        case 11:
            grid.removeRow(r);
            what = "remove row";
            break;
        case 12:
            grid.removeColumn(c);
            what = "remove column";
            break;
        case 0:
            grid.insertRow(r * 4);
            what = "insert " + std::to_string(r * 4);
            break;
        case 1:
            if (grid.rows() < 30)
                grid.appendRow();
            what = "append";
            break;
        case 2:
            if (grid.columns() < 30)
                grid.addColumn();
            what = "column";
            break;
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
        case 5:
            grid.setStepBars(r, c, (int) (rng() % 300) - 50);
            what = "bars";
            break;
        case 6:
            grid.syncPlan(r);
            what = "sync";
            break;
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
                if (! grid.plans[(size_t) row].empty())
                    continue; // stored plans are brought in line only by sync
                ASSERT_TRUE(grid.cellAt(row, s.column) && grid.cellAt(row, s.column)->used) << step;
            }
    }
}
