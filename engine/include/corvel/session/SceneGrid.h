#pragma once
// The musician's board of saved moments: rows are song lines, and each row's plan chains its
// cells into a song. Every operation keeps rows x columns cells and one plan per row.

#include "corvel/session/PlanStep.h"
#include "corvel/session/SceneCell.h"

#include <string>
#include <vector>

namespace corvel
{
struct SceneGrid
{
    static constexpr int kFreshRows = 5;
    static constexpr int kFreshColumns = 5;

    std::vector<std::string> rowNames;    // one per row
    std::vector<std::string> columnNames; // one per column
    std::vector<SceneCell> cells;         // row-major: (r, c) at r * columns + c
    std::vector<SongPlan> plans;          // one per row; empty = the default plan

    SceneGrid();

    int rows() const { return (int) rowNames.size(); }
    int columns() const { return (int) columnNames.size(); }
    bool validRow(int row) const { return row >= 0 && row < rows(); }
    bool validColumn(int column) const { return column >= 0 && column < columns(); }

    /** Null for an index outside the grid. */
    SceneCell* cellAt(int row, int column);
    const SceneCell* cellAt(int row, int column) const;

    void appendRow();
    /** Before `index`, clamped to 0..rows. */
    void insertRow(int index);
    void addColumn();
    void clearCell(int row, int column);

    bool rowHasCells(int row) const;
    /** A fill row (fills and transitions) has no song plan. */
    bool rowIsFill(int row) const;

    /** The stored plan, or the default one (8 bars per used column) when none is stored. */
    SongPlan planFor(int row) const;
    /** Drops steps whose cell is gone and adds steps for new cells. */
    void syncPlan(int row);
    void setStepBars(int row, int column, int bars);

private:
    SongPlan defaultPlan(int row) const;
};
} // namespace corvel
