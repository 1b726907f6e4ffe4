// The scenes panel's pointer, keys, renames and player drops.

#include "corvel/ui/scenes/ScenesPanel.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/project/PlayerDrag.h"
#include "corvel/ui/widgets/ShortcutSafeEditor.h"
#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui
{
namespace
{
constexpr int kReorderStartPx = 7;
} // namespace

void ScenesPanel::clearReorder()
{
    rowDrag = {};
    columnDrag = {};
}

bool ScenesPanel::reorderAllowed() const
{
    // Indices the owner holds for playback would point at other cells after a move.
    return runningRow < 0 && queuedRow < 0 && songRow < 0;
}

void ScenesPanel::clampCursor()
{
    const int rows = grid == nullptr ? 0 : grid->rows(), columns = grid == nullptr ? 0 : grid->columns();
    curRow = rows == 0 ? 0 : juce::jlimit(0, rows - 1, curRow);
    curCol = columns == 0 ? 0 : juce::jlimit(0, columns - 1, curCol);
}

void ScenesPanel::activateCell(int row, int col, int scope)
{
    const auto* cell = grid == nullptr ? nullptr : grid->cellAt(row, col);
    if (cell == nullptr)
        return;
    curRow = row;
    curCol = col;
    if (cell->used)
    {
        if (isCellReady && ! isCellReady(*cell))
            return;
        if (onLaunch)
            onLaunch(row, col, scope);
    }
    else if (onCapture && cell->name.empty())
    {
        // A named empty cell is a placeholder; only its menu saves into it.
        onCapture(row, col);
    }
}

void ScenesPanel::mouseMove(const juce::MouseEvent& e)
{
    mouse = e.getPosition();
    repaint();
}

void ScenesPanel::mouseExit(const juce::MouseEvent&)
{
    mouse.reset();
    repaint();
}

void ScenesPanel::mouseDown(const juce::MouseEvent& e)
{
    mouse = e.getPosition();
    commitRename();
    clearReorder();
    if (grid == nullptr)
        return;
    const auto hit = hitAt(e.x, e.y);
    if (e.mods.isRightButtonDown())
    {
        if (hit.kind == Hit::Cell)
            showCellMenu(hit.row, hit.column);
        return;
    }

    selectedRowName = selectedColumnName = -1;
    switch (hit.kind)
    {
    case Hit::Cell:
        activateCell(hit.row, hit.column, hit.right ? 1 : 0);
        break;
    case Hit::RowName:
        selectedRowName = hit.row;
        break;
    case Hit::RowPlay:
        if (onPlaySong)
            onPlaySong(hit.row);
        break;
    case Hit::ColumnName:
        selectedColumnName = hit.column;
        break;
    case Hit::AddRow:
        grid->appendRow();
        if (onGridChanged)
            onGridChanged();
        break;
    case Hit::AddColumn:
        grid->addColumn();
        if (onGridChanged)
            onGridChanged();
        break;
    case Hit::Hold:
        setHoldFromGesture(! holdOn);
        break;
    case Hit::Fill:
        if (fillAvailable && ! fillIsHeld)
            setFillFromGesture(true, true);
        break;
    case Hit::All:
    case Hit::None:
        break;
    }
    repaint();
}

void ScenesPanel::mouseDrag(const juce::MouseEvent& e)
{
    mouse = e.getPosition();
    if (grid == nullptr || ! reorderAllowed())
        return;
    const bool farEnough = e.getDistanceFromDragStart() >= kReorderStartPx;
    if (selectedRowName >= 0)
    {
        if (rowDrag.source < 0 && ! farEnough)
            return;
        rowDrag.source = selectedRowName;
        rowDrag.target = rowAtY(e.y);
        repaint();
    }
    else if (selectedColumnName >= 0)
    {
        if (columnDrag.source < 0 && ! farEnough)
            return;
        columnDrag.source = selectedColumnName;
        columnDrag.target = columnAtX(e.x);
        repaint();
    }
}

void ScenesPanel::mouseUp(const juce::MouseEvent& e)
{
    mouse = e.getPosition();
    if (fillByMouse)
        setFillFromGesture(false, false);

    bool moved = false;
    if (grid != nullptr && rowDrag.source >= 0 && rowDrag.target >= 0 && rowDrag.target != rowDrag.source)
    {
        grid->moveRow(rowDrag.source, rowDrag.target);
        selectedRowName = rowDrag.target;
        moved = true;
        if (onRowMoved)
            onRowMoved(rowDrag.source, rowDrag.target);
    }
    else if (grid != nullptr && columnDrag.source >= 0 && columnDrag.target >= 0
             && columnDrag.target != columnDrag.source)
    {
        grid->moveColumn(columnDrag.source, columnDrag.target);
        selectedColumnName = columnDrag.target;
        moved = true;
        if (onColumnMoved)
            onColumnMoved(columnDrag.source, columnDrag.target);
    }
    const bool wasDragging = rowDrag.source >= 0 || columnDrag.source >= 0;
    clearReorder();
    if (moved && onGridChanged)
        onGridChanged();
    if (wasDragging)
        repaint();
}

void ScenesPanel::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (grid == nullptr)
        return;
    const auto hit = hitAt(e.x, e.y);
    if (hit.kind == Hit::RowName || hit.kind == Hit::ColumnName)
        beginRename(hit.kind, hit.row, hit.column);
    else if (hit.kind == Hit::Cell && grid->cellAt(hit.row, hit.column)->used)
        beginRename(Hit::Cell, hit.row, hit.column);
}

bool ScenesPanel::deleteSelection()
{
    // Selecting one name clears the other, so at most one is set.
    if (selectedRowName < 0 && selectedColumnName < 0)
        return false;
    const int row = selectedRowName, column = selectedColumnName;
    const bool removed = row >= 0 ? grid->removeRow(row) : grid->removeColumn(column);
    selectedRowName = selectedColumnName = -1;
    if (removed && row >= 0 && onRowMoved)
        onRowMoved(row, -1);
    else if (removed && column >= 0 && onColumnMoved)
        onColumnMoved(column, -1);
    clampCursor();
    // The last row and column stay, and nothing changed calls no one: a call would stop a song.
    if (removed && onGridChanged)
        onGridChanged();
    repaint();
    return true;
}

bool ScenesPanel::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    const int code = key.getKeyCode();

    if (code == juce::KeyPress::escapeKey && plain)
    {
        if (editor != nullptr)
            cancelRename();
        else if (onEscape)
            onEscape();
        return true;
    }
    if (grid == nullptr)
        return false;
    const bool hasCells = grid->rows() > 0 && grid->columns() > 0;

    const bool arrow = code == juce::KeyPress::upKey || code == juce::KeyPress::downKey
                       || code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey;
    if (arrow && hasCells && plain)
    {
        clampCursor();
        if (code == juce::KeyPress::upKey)
            --curRow;
        else if (code == juce::KeyPress::downKey)
            ++curRow;
        else if (code == juce::KeyPress::leftKey)
            --curCol;
        else
            ++curCol;
        clampCursor();
        selectedRowName = selectedColumnName = -1;
        repaint();
        return true;
    }
    if (code == juce::KeyPress::returnKey && hasCells && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        // Auto-repeat of a held Return must not fire the cell again.
        if (returnLatch)
            return true;
        returnLatch = true;
        clampCursor();
        activateCell(curRow, curCol, mods.isShiftDown() ? 1 : 0);
        repaint();
        return true;
    }
    if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && plain)
        return deleteSelection();
    return false;
}

bool ScenesPanel::keyStateChanged(bool)
{
    if (returnLatch && ! (isReturnDown && isReturnDown()))
        returnLatch = false;
    return false;
}

void ScenesPanel::focusLost(FocusChangeType)
{
    returnLatch = false;
    repaint();
}

void ScenesPanel::resized() { commitRename(); }

void ScenesPanel::beginRename(Hit kind, int row, int col)
{
    if (grid == nullptr)
        return;
    juce::Rectangle<int> bounds;
    std::string name;
    if (kind == Hit::RowName && grid->validRow(row))
    {
        if (grid->rowIsFill(row))
            return;
        bounds = rowNameBox(row);
        name = grid->rowNames[(size_t) row];
        col = -1;
    }
    else if (kind == Hit::ColumnName && grid->validColumn(col))
    {
        bounds = columnNameBox(col);
        name = grid->columnNames[(size_t) col];
        row = -1;
    }
    else if (kind == Hit::Cell && grid->cellAt(row, col) != nullptr)
    {
        bounds = cellBox(row, col);
        name = grid->cellAt(row, col)->name;
    }
    else
    {
        return;
    }

    commitRename();
    renameKind = kind;
    renameRow = row;
    renameCol = col;
    renameGrid = grid;

    const auto& p = theme::colours();
    auto fresh = std::make_unique<ShortcutSafeEditor>();
    fresh->setColour(juce::TextEditor::backgroundColourId, p.raised);
    fresh->setColour(juce::TextEditor::textColourId, p.text);
    fresh->setColour(juce::TextEditor::outlineColourId, p.blue);
    fresh->setColour(juce::TextEditor::focusedOutlineColourId, p.blue);
    fresh->setColour(juce::TextEditor::highlightColourId, p.blue.withAlpha((juce::uint8) 0x4c));
    fresh->setFont(theme::uiFont(11.0f, juce::Font::plain));
    fresh->setJustification(juce::Justification::centredLeft);
    fresh->setText(corvel::io::decodeUtf8(name), false);
    fresh->setBounds(bounds);
    fresh->onReturnKey = [this] { commitRename(); };
    fresh->onFocusLost = [this] { commitRename(); };
    fresh->onEscapeKey = [this] { cancelRename(); };
    editor = std::move(fresh);
    addAndMakeVisible(*editor);
    editor->grabKeyboardFocus();
    editor->selectAll();
}

void ScenesPanel::commitRename()
{
    // Taken out first: deleting a focused editor can bring its focus-loss call straight back.
    auto closing = std::move(editor);
    const auto kind = std::exchange(renameKind, Hit::None);
    auto* onGrid = std::exchange(renameGrid, nullptr);
    if (closing == nullptr || kind == Hit::None || onGrid == nullptr)
        return;
    const auto text = closing->getText().trim().toStdString();
    closing.reset();

    // The grid may have lost the row or column since (a build rewrote it): the name is dropped.
    std::string* slot = nullptr;
    if (kind == Hit::RowName && onGrid->validRow(renameRow))
        slot = &onGrid->rowNames[(size_t) renameRow];
    else if (kind == Hit::ColumnName && onGrid->validColumn(renameCol))
        slot = &onGrid->columnNames[(size_t) renameCol];
    else if (kind == Hit::Cell && onGrid->cellAt(renameRow, renameCol) != nullptr)
        slot = &onGrid->cellAt(renameRow, renameCol)->name;
    if (slot == nullptr)
        return;
    *slot = text;
    if (onGridChanged)
        onGridChanged();
    repaint();
}

void ScenesPanel::cancelRename()
{
    renameKind = Hit::None;
    renameGrid = nullptr;
    auto closing = std::move(editor);
}

bool ScenesPanel::isInterestedInDragSource(const SourceDetails& details)
{
    return grid != nullptr && project::draggedPlayer(details.description) >= 0;
}

void ScenesPanel::itemDragEnter(const SourceDetails& details) { updateDropTarget(details); }

void ScenesPanel::itemDragMove(const SourceDetails& details) { updateDropTarget(details); }

void ScenesPanel::itemDragExit(const SourceDetails&)
{
    mouse.reset();
    target = {};
    repaint();
}

void ScenesPanel::updateDropTarget(const SourceDetails& details)
{
    const int player = project::draggedPlayer(details.description);
    const auto colour = project::draggedColour(details.description);
    const auto n = juce::String(player + 1);
    const auto dot = juce::String::fromUTF8(" · ");
    DropTarget next;
    // The drag's source gets the mouse events meanwhile; hover follows the drag instead.
    mouse = details.localPosition;
    const auto hit = hitAt(details.localPosition.x, details.localPosition.y);
    if (grid != nullptr && player >= 0 && player < kPlayerCount)
    {
        if (hit.kind == Hit::Cell)
        {
            const auto* cell = grid->cellAt(hit.row, hit.column);
            if (! (cell->used && cell->fill))
            {
                const bool playing = cell->used && cell->running[(size_t) player];
                next = { DropOn::Cell, hit.row,
                         hit.column,   hit.right ? 1 : 0,
                         ! playing,    player,
                         colour,       playing ? n + dot + (hit.right ? "MIDI" : "FULL") : "ADD " + n };
            }
        }
        else if (hit.kind == Hit::RowName || hit.kind == Hit::RowPlay || hit.kind == Hit::ColumnName
                 || hit.kind == Hit::All)
        {
            const auto kind = hit.kind == Hit::ColumnName ? DropOn::Column
                              : hit.kind == Hit::All      ? DropOn::All
                                                          : DropOn::Row;
            const int index = kind == DropOn::Column ? hit.column : kind == DropOn::Row ? hit.row : -1;
            if (! cellsFor(kind, index).empty())
                next = { kind,
                         kind == DropOn::Row ? hit.row : -1,
                         kind == DropOn::Column ? hit.column : -1,
                         0,
                         true,
                         player,
                         colour,
                         n + dot + "PLAYER" };
        }
    }
    if (next.kind == target.kind && next.row == target.row && next.column == target.column && next.scope == target.scope
        && next.label == target.label)
        return;
    target = next;
    repaint();
}

void ScenesPanel::itemDropped(const SourceDetails& details)
{
    updateDropTarget(details);
    const auto dropped = target;
    target = {};
    if (dropped.player >= 0 && grid != nullptr)
    {
        juce::String result;
        Cells affected;
        if (dropped.kind == DropOn::Cell)
        {
            affected = { { dropped.row, dropped.column } };
            if (onDropOnCell)
                result = onDropOnCell(dropped.player, dropped.row, dropped.column,
                                      dropped.scope == 1 ? SceneScope::Midi : SceneScope::Full);
        }
        else
        {
            const int index = dropped.kind == DropOn::Column ? dropped.column : dropped.row;
            affected = cellsFor(dropped.kind, index);
            if (onDropOnHeader)
                result = onDropOnHeader(dropped.player, dropped.kind, index, affected);
        }
        // An empty answer means the owner changed nothing.
        if (result.isNotEmpty())
        {
            flash(std::move(affected), dropped.colour);
            if (onGridChanged)
                onGridChanged();
        }
    }
    repaint();
}
} // namespace corvel::ui
