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

    /** Takes row `from` out and puts it back so that it ends at index `to`, with its cells, name
        and plan. Nothing unless both are rows and differ. */
    void moveRow(int from, int to);
    /** The same for a column; every plan step keeps pointing at the cell it played. */
    void moveColumn(int from, int to);
    /** Where a row (or column) at `index` stands after the one at `from` moved to `to` as
        moveRow does, or went (`to` -1): -1 for the line that went, and for an index below 0. */
    static int indexAfterMove(int index, int from, int to);
    /** Drops a row with its cells, name and plan; the last row stays. */
    bool removeRow(int row);
    /** Drops a column, the plan steps that play it, and lowers the later steps' columns by one;
        the last column stays. */
    bool removeColumn(int column);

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
