#include "corvel/ui/scenes/ScenesPanel.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/ui/mapping/MapRegistry.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
constexpr int kBlinkMs = 166;
constexpr int kFlashMs = 600;
constexpr int kCellWidth = 86, kCellHeight = 34, kColumnPitch = 87, kRowPitch = 35;
constexpr int kGridLeft = 96, kGridTop = 30;
const std::string kGroup = "SCENES GRID";

const juce::String kNoFillTip = juce::String::fromUTF8(
    "No fill written yet — press CREATE with SONG and FILLS on, or draw one in the EDIT WINDOW's FILL view.");
} // namespace

ScenesPanel::ScenesPanel()
{
    setWantsKeyboardFocus(true);
    isReturnDown = [] { return juce::KeyPress::isKeyCurrentlyDown(juce::KeyPress::returnKey); };
}

ScenesPanel::~ScenesPanel()
{
    stopTimer();
    // The editor's own callbacks would reach back into a half-destroyed panel.
    if (editor != nullptr)
    {
        editor->onReturnKey = nullptr;
        editor->onEscapeKey = nullptr;
        editor->onFocusLost = nullptr;
    }
}

juce::Rectangle<int> ScenesPanel::cellBox(int row, int col)
{
    return { kGridLeft + kColumnPitch * col, kGridTop + kRowPitch * row, kCellWidth, kCellHeight };
}

juce::Rectangle<int> ScenesPanel::rowNameBox(int row) { return { 9, kGridTop + kRowPitch * row, 86, kCellHeight }; }

juce::Rectangle<int> ScenesPanel::columnNameBox(int col)
{
    return { kGridLeft + kColumnPitch * col, 9, kCellWidth, 20 };
}

void ScenesPanel::setModel(SceneGrid* newGrid)
{
    commitRename();
    grid = newGrid;
    curRow = curCol = 0;
    selectedRowName = selectedColumnName = -1;
    clearReorder();
    repaint();
}

void ScenesPanel::setRunning(int row, int col)
{
    if (row == runningRow && col == runningCol)
        return;
    runningRow = row;
    runningCol = col;
    if (row >= 0)
    {
        blink = true;
        startTimer(kBlinkMs);
    }
    else
    {
        stopTimer();
    }
    repaint();
}

void ScenesPanel::setQueued(int row, int col)
{
    if (row == queuedRow && col == queuedCol)
        return;
    queuedRow = row;
    queuedCol = col;
    repaint();
}

void ScenesPanel::setSongRow(int row)
{
    if (row == songRow)
        return;
    songRow = row;
    repaint();
}

void ScenesPanel::setSongPosition(int row, int col, int bar, int bars, int type)
{
    if (row == songPosRow && col == songPosCol && bar == songBar && bars == songBars && type == songType)
        return;
    songPosRow = row;
    songPosCol = col;
    songBar = bar;
    songBars = bars;
    songType = type;
    repaint();
}

void ScenesPanel::setHold(bool on)
{
    if (on == holdOn)
        return;
    holdOn = on;
    repaint();
}

void ScenesPanel::setFillHeld(bool held)
{
    const bool wasByMouse = fillByMouse;
    if (! held)
        fillByMouse = false;
    if (held == fillIsHeld && wasByMouse == fillByMouse)
        return;
    fillIsHeld = held;
    repaint();
}

void ScenesPanel::setFillAvailable(bool available)
{
    if (available == fillAvailable)
        return;
    fillAvailable = available;
    repaint();
}

void ScenesPanel::setActiveFill(int row, int col)
{
    if (row == activeFillRow && col == activeFillCol)
        return;
    activeFillRow = row;
    activeFillCol = col;
    repaint();
}

void ScenesPanel::setBank(int newBank)
{
    if (newBank == bank)
        return;
    bank = newBank;
    repaint();
}

void ScenesPanel::setPadWindow(int row, int col, int rows, int cols)
{
    if (row == padRow && col == padCol && rows == padRows && cols == padCols)
        return;
    padRow = row;
    padCol = col;
    padRows = rows;
    padCols = cols;
    repaint();
}

void ScenesPanel::setDragActive(bool active)
{
    if (active == dragActive)
        return;
    dragActive = active;
    repaint();
}

int ScenesPanel::preferredWidth() const
{
    // Never narrower than its help line, which would be cut once columns are deleted.
    return grid == nullptr ? 560 : juce::jmax(kColumnPitch * grid->columns() + 125, helpLineWidth() + 122);
}

int ScenesPanel::preferredHeight() const { return grid == nullptr ? 253 : kRowPitch * grid->rows() + 78; }

ScenesPanel::HitInfo ScenesPanel::hitAt(int x, int y) const
{
    if (holdBox().contains(x, y))
        return { Hit::Hold };
    if (fillBox().contains(x, y))
        return { Hit::Fill };
    if (grid == nullptr)
        return {};

    const int rows = grid->rows(), columns = grid->columns();
    for (int r = 0; r < rows; ++r)
    {
        const int top = kGridTop + kRowPitch * r;
        if (y < top || y >= top + kCellHeight || x < 9)
            continue;
        if (x < 27 && grid->rowHasCells(r) && ! grid->rowIsFill(r))
            return { Hit::RowPlay, r, -1 };
        if (x <= 94)
            return { Hit::RowName, r, -1 };
    }
    for (int c = 0; c < columns; ++c)
        if (columnNameBox(c).contains(x, y))
            return { Hit::ColumnName, -1, c };
    if (x >= 9 && x <= 94 && y >= 9 && y < 29)
        return { Hit::All };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (cellBox(r, c).contains(x, y))
                return { Hit::Cell, r, c, x >= 139 + kColumnPitch * c };
    const int belowRows = kGridTop + kRowPitch * rows;
    if (x >= 9 && x <= 94 && y >= belowRows && y < belowRows + 20)
        return { Hit::AddRow };
    const int afterColumns = kGridLeft + kColumnPitch * columns;
    if (x >= afterColumns && x < afterColumns + 20 && y >= 9 && y < 29)
        return { Hit::AddColumn };
    return {};
}

int ScenesPanel::rowAtY(int y) const
{
    const int rows = grid == nullptr ? 0 : grid->rows();
    return rows == 0 ? -1 : juce::jlimit(0, rows - 1, (y - kGridTop) / kRowPitch);
}

int ScenesPanel::columnAtX(int x) const
{
    const int columns = grid == nullptr ? 0 : grid->columns();
    return columns == 0 ? -1 : juce::jlimit(0, columns - 1, (x - kGridLeft) / kColumnPitch);
}

bool ScenesPanel::isFlashed(int row, int col) const
{
    return std::find(flashed.begin(), flashed.end(), std::make_pair(row, col)) != flashed.end();
}

juce::String ScenesPanel::getTooltip()
{
    if (! fillAvailable && mouse && fillBox().contains(*mouse))
        return kNoFillTip;
    return {};
}

juce::String ScenesPanel::rowLabel(int row) const
{
    if (grid == nullptr || ! grid->validRow(row))
        return {};
    const auto name = corvel::io::decodeUtf8(grid->rowNames[(size_t) row]);
    if (grid->rowIsFill(row))
        return name.toUpperCase();
    return name.isEmpty() ? "SONG " + juce::String(row + 1) : name;
}

juce::String ScenesPanel::columnLabel(int column) const
{
    if (grid == nullptr || ! grid->validColumn(column))
        return {};
    const auto name = corvel::io::decodeUtf8(grid->columnNames[(size_t) column]);
    return name.isEmpty() ? "PART " + juce::String(column + 1) : name.toUpperCase();
}

juce::String ScenesPanel::cellLabel(int row, int column) const
{
    const auto* cell = grid == nullptr ? nullptr : grid->cellAt(row, column);
    if (cell == nullptr)
        return {};
    if (! cell->name.empty())
        return corvel::io::decodeUtf8(cell->name);
    return juce::String(row + 1) + juce::String::fromUTF8("·") + juce::String(column + 1);
}

void ScenesPanel::timerCallback()
{
    blink = ! blink;
    repaint();
}

ScenesPanel::Cells ScenesPanel::cellsFor(DropOn kind, int index) const
{
    Cells cells;
    if (grid == nullptr || kind == DropOn::Cell)
        return cells;
    for (int r = 0; r < grid->rows(); ++r)
        for (int c = 0; c < grid->columns(); ++c)
        {
            const auto* cell = grid->cellAt(r, c);
            if (! cell->used || cell->fill)
                continue;
            if ((kind == DropOn::Row && r != index) || (kind == DropOn::Column && c != index))
                continue;
            cells.emplace_back(r, c);
        }
    return cells;
}

void ScenesPanel::flash(Cells cells, juce::uint32 colour)
{
    flashed = std::move(cells);
    flashColour = colour;
    flashEnds = juce::Time::getMillisecondCounterHiRes() + kFlashMs;
    endFlashLater(++dropGeneration, kFlashMs);
}

void ScenesPanel::endFlashLater(int generation, int delayMs)
{
    // A newer drop bumps the generation, so an older delay finds it changed and leaves the list.
    // JUCE's timers may fire a new delay early by the time their thread last slept, so the
    // delay checks the clock and waits out the rest.
    juce::Timer::callAfterDelay(delayMs, [safe = juce::Component::SafePointer<ScenesPanel>(this), generation] {
        if (safe == nullptr || safe->dropGeneration != generation)
            return;
        const auto left = safe->flashEnds - juce::Time::getMillisecondCounterHiRes();
        if (left > 0.0)
        {
            safe->endFlashLater(generation, juce::jmax(1, (int) std::ceil(left)));
            return;
        }
        safe->flashed.clear();
        safe->repaint();
    });
}

void ScenesPanel::setHoldFromGesture(bool on)
{
    holdOn = on;
    if (onHoldChanged)
        onHoldChanged(on);
    repaint();
}

void ScenesPanel::setFillFromGesture(bool on, bool byMouse)
{
    fillIsHeld = on;
    fillByMouse = on && byMouse;
    if (onFillPressed)
        onFillPressed(on);
    repaint();
}

void ScenesPanel::registerMapTargets(MapRegistry& registry)
{
    registry.add(
        "t.hold", "HOLD SECTION", kGroup, MapTargetKind::Toggle,
        [this](float v) {
            if ((v >= 0.5f) != holdOn)
                setHoldFromGesture(v >= 0.5f);
        },
        [this] { return holdOn ? 1.0f : 0.0f; }, nullptr);
    registry.add(
        "t.fill", "FILL (HOLD)", kGroup, MapTargetKind::Toggle,
        [this](float v) {
            if ((v >= 0.5f) != fillIsHeld)
                setFillFromGesture(v >= 0.5f, false);
        },
        [this] { return fillIsHeld ? 1.0f : 0.0f; }, nullptr);
}

std::vector<ScenesPanel::MenuItem> ScenesPanel::cellMenuItems(int row, int col) const
{
    const auto* cell = grid == nullptr ? nullptr : grid->cellAt(row, col);
    if (cell == nullptr)
        return {};
    if (! cell->used)
        return { { 5, "Save this moment here" } };
    if (cell->fill)
        return { { 7, "Put this fill on the players" }, { 3, "Rename" }, { 4, "Clear" } };

    int length = kDefaultStepBars;
    for (const auto& step : grid->planFor(row))
        if (step.column == col)
        {
            length = step.bars;
            break;
        }
    const auto dash = juce::String::fromUTF8(" — ");
    std::vector<MenuItem> items{ { 1, "Jump on the bar" + dash + "full" },
                                 { 6, "Jump on the bar" + dash + "players only" },
                                 { 2, "Overwrite with this moment" },
                                 { 3, "Rename" },
                                 { 4, "Clear" },
                                 { 0, {} } };
    for (const int bars : { 4, 8, 16, 32 })
        items.push_back({ 100 + bars, "Length: " + juce::String(bars) + " bars", bars == length });
    return items;
}

void ScenesPanel::showCellMenu(int row, int col)
{
    const auto items = cellMenuItems(row, col);
    if (items.empty())
        return;
    juce::PopupMenu menu;
    for (const auto& item : items)
    {
        if (item.id == 0)
            menu.addSeparator();
        else
            menu.addItem(item.id, item.text, true, item.ticked);
    }
    const auto area = localAreaToGlobal(cellBox(row, col));
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withTargetScreenArea(area),
                       [safe = juce::Component::SafePointer<ScenesPanel>(this), openedOn = grid, row, col](int id) {
                           // The grid may have been swapped or removed while the menu was open.
                           if (safe != nullptr && id != 0 && safe->grid == openedOn)
                               safe->cellMenuChosen(row, col, id);
                       });
}

void ScenesPanel::cellMenuChosen(int row, int col, int id)
{
    if (grid == nullptr || grid->cellAt(row, col) == nullptr)
        return;
    switch (id)
    {
    case 1:
    case 7:
        if (onLaunch)
            onLaunch(row, col, 0);
        break;
    case 6:
        if (onLaunch)
            onLaunch(row, col, 1);
        break;
    case 2:
    case 5:
        if (onCapture)
            onCapture(row, col);
        break;
    case 3:
        beginRename(Hit::Cell, row, col);
        break;
    case 4:
        grid->clearCell(row, col);
        if (onGridChanged)
            onGridChanged();
        repaint();
        break;
    default:
        if (id > 100 && id <= 100 + kMaxStepBars)
        {
            grid->setStepBars(row, col, id - 100);
            repaint();
        }
        break;
    }
}
} // namespace corvel::ui
