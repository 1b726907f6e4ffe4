// How the scenes panel looks. Hover is worked out from the pointer at paint time; nothing is
// cached between paints.

#include "corvel/io/Utf8Text.h"
#include "corvel/ui/scenes/ScenesPanel.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
constexpr juce::uint8 kThirty = 0x4c; // "at 30 %"
constexpr juce::uint8 kStripFaded = 97;

juce::Colour thirty(juce::Colour c) { return c.withAlpha(kThirty); }

const juce::Font& sans(float height) { return theme::uiFont(height, juce::Font::plain); }

const juce::Font& mono(float height, bool bold = false)
{
    return theme::monoFont(height, bold ? juce::Font::bold : juce::Font::plain);
}

void text(juce::Graphics& g, const juce::String& s, juce::Rectangle<int> box, const juce::Font& font, juce::Colour c,
          juce::Justification j, bool ellipsis = true)
{
    g.setColour(c);
    g.setFont(font);
    g.drawText(s, box, j, ellipsis);
}

const juce::String kEllipsis = juce::String::fromUTF8(" …");
const juce::String kBarDot = juce::String::fromUTF8("· ");
const juce::String kHelpWhileDragging
    = juce::String::fromUTF8("drop on a cell · a row or column name · ALL = every screenshot");
const juce::String kHelp = juce::String::fromUTF8("empty saves · FULL whole · MIDI parts · ▶ plays row · 2× rename "
                                                  "· ⌫ delete · ↵ fires");

juce::Rectangle<int> halfBox(juce::Rectangle<int> cell, bool right)
{
    return right ? cell.withTrimmedLeft(43) : cell.withWidth(43);
}

/** The label strip under a cell's name area, split at the divider. */
void paintHalfLabels(juce::Graphics& g, juce::Rectangle<int> box, juce::Colour left, juce::Colour right)
{
    const juce::Rectangle<int> strip(box.getX(), box.getY() + 21, box.getWidth(), 13);
    text(g, "FULL", strip.withWidth(43), mono(8.0f), left, juce::Justification::centred);
    text(g, "MIDI", strip.withTrimmedLeft(43), mono(8.0f), right, juce::Justification::centred);
}

void cornerBrackets(juce::Graphics& g, juce::Rectangle<int> cell, juce::Colour c)
{
    g.setColour(c);
    const int l = cell.getX() + 1, t = cell.getY() + 3, r = cell.getX() + 85, b = cell.getY() + 33;
    g.fillRect(l, t, 5, 2);
    g.fillRect(l, t, 2, 5);
    g.fillRect(r - 5, t, 5, 2);
    g.fillRect(r - 2, t, 2, 5);
    g.fillRect(l, b - 2, 5, 2);
    g.fillRect(l, b - 5, 2, 5);
    g.fillRect(r - 5, b - 2, 5, 2);
    g.fillRect(r - 2, b - 5, 2, 5);
}
} // namespace

bool ScenesPanel::hovered(juce::Rectangle<int> box) const { return mouse && box.contains(*mouse); }

void ScenesPanel::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    g.fillAll(p.divider);
    g.setColour(p.panel);
    g.fillRect(getLocalBounds().reduced(1));
    if (grid == nullptr)
        return;

    g.setColour(p.divider);
    g.fillRect(9, 9, 87 * grid->columns() + 107, 35 * grid->rows() + 41);
    paintNames(g);
    paintCells(g);
    paintPlayerStrips(g);
    paintOverlays(g);
    paintDropFeedback(g);
    paintBottom(g);
}

void ScenesPanel::paintNames(juce::Graphics& g) const
{
    const auto& p = theme::colours();
    const int draggedColumn = columnDrag.source, draggedRow = rowDrag.source;
    for (int c = 0; c < grid->columns(); ++c)
    {
        juce::Graphics::ScopedSaveState state(g);
        if (c == draggedColumn)
            g.beginTransparencyLayer(theme::kFadedOpacity);
        const bool lit = c == selectedColumnName || (columnDrag.source >= 0 && c == columnDrag.target);
        const auto box = columnNameBox(c);
        g.setColour(lit ? thirty(p.blue) : p.raised);
        g.fillRect(box);
        const bool unnamed = grid->columnNames[(size_t) c].empty();
        text(g, columnLabel(c), box.reduced(4, 0), mono(9.0f),
             lit       ? p.blue
             : unnamed ? p.textFaint
                       : p.textDim,
             juce::Justification::centred);
        if (c == draggedColumn)
            g.endTransparencyLayer();
    }

    for (int r = 0; r < grid->rows(); ++r)
    {
        juce::Graphics::ScopedSaveState state(g);
        if (r == draggedRow)
            g.beginTransparencyLayer(theme::kFadedOpacity);
        const bool lit = r == selectedRowName || (rowDrag.source >= 0 && r == rowDrag.target);
        const bool fillRow = grid->rowIsFill(r);
        const auto box = rowNameBox(r);
        g.setColour(lit ? thirty(p.blue) : p.raised);
        g.fillRect(box);
        const bool faint = fillRow || grid->rowNames[(size_t) r].empty();
        text(g, rowLabel(r), box.withTrimmedLeft(18).reduced(2), fillRow ? mono(9.0f) : sans(11.0f),
             lit     ? p.blue
             : faint ? p.textFaint
                     : p.textDim,
             juce::Justification::centredLeft);

        if (grid->rowHasCells(r) && ! fillRow)
        {
            const auto button = box.withWidth(18).toFloat();
            const float cx = button.getCentreX(), cy = button.getCentreY();
            if (r == songRow)
            {
                g.setColour(p.green);
                g.fillRect(juce::Rectangle<float>(cx - 4.5f, cy - 4.5f, 9.0f, 9.0f));
            }
            else
            {
                juce::Path triangle;
                triangle.addTriangle(cx - 4.0f, cy - 5.5f, cx - 4.0f, cy + 5.5f, cx + 5.0f, cy);
                g.setColour(hovered(box.withWidth(18)) ? p.text : p.textDim);
                g.fillPath(triangle);
            }
        }
        if (r == draggedRow)
            g.endTransparencyLayer();
    }
}

void ScenesPanel::paintCells(juce::Graphics& g) const
{
    for (int r = 0; r < grid->rows(); ++r)
        for (int c = 0; c < grid->columns(); ++c)
        {
            const auto& cell = *grid->cellAt(r, c);
            const auto box = cellBox(r, c);
            if (! cell.used)
                paintEmptyCell(g, cell, box);
            else if (cell.fill)
                paintFillCell(g, cell, r, c, box);
            else
                paintUsedCell(g, cell, r, c, box);
        }
}

void ScenesPanel::paintEmptyCell(juce::Graphics& g, const SceneCell& cell, juce::Rectangle<int> box) const
{
    const auto& p = theme::colours();
    const bool over = hovered(box);
    g.setColour(over ? p.raised : p.field);
    g.fillRect(box);
    if (! cell.name.empty())
        text(g, corvel::io::decodeUtf8(cell.name) + kEllipsis, { box.getX() + 8, box.getY(), 70, 21 }, sans(11.0f),
             p.textFaint, juce::Justification::centredLeft);
    else if (over)
        text(g, "+", box, sans(13.0f), p.textFaint, juce::Justification::centred);
}

void ScenesPanel::paintFillCell(juce::Graphics& g, const SceneCell&, int row, int col, juce::Rectangle<int> box) const
{
    const auto& p = theme::colours();
    const bool active = row == activeFillRow && col == activeFillCol;
    const bool held = active && fillIsHeld;
    const bool lit = held && blink;
    g.setColour(lit ? thirty(p.amber) : p.panel);
    g.fillRect(box);
    const bool overLeft = hovered(halfBox(box, false)), overRight = hovered(halfBox(box, true));
    if (overLeft || overRight)
    {
        g.setColour(p.raised);
        g.fillRect(halfBox(box, overRight));
    }
    if (active)
    {
        g.setColour(held ? p.amber : p.blue);
        g.fillRect(box.withWidth(3));
    }
    text(g, cellLabel(row, col), { box.getX() + 6, box.getY(), 74, 21 }, sans(11.0f),
         active && ! held ? p.blue : p.text, juce::Justification::centred);
    g.setColour(p.lineStrong);
    g.fillRect(box.getX() + 42, box.getY() + 21, 1, 13);
    paintHalfLabels(g, box, lit || overLeft ? p.text : p.textDim, lit || overRight ? p.text : p.textDim);
}

void ScenesPanel::paintUsedCell(juce::Graphics& g, const SceneCell& cell, int row, int col,
                                juce::Rectangle<int> box) const
{
    const auto& p = theme::colours();
    const bool ready = ! isCellReady || isCellReady(cell);
    const bool running = row == runningRow && col == runningCol;
    const bool queued = row == queuedRow && col == queuedCol;
    g.setColour(running && blink ? thirty(p.amber) : p.track);
    g.fillRect(box);
    const bool overLeft = hovered(halfBox(box, false)), overRight = hovered(halfBox(box, true));
    if (ready && (overLeft || overRight))
    {
        g.setColour(p.panelHover);
        g.fillRect(halfBox(box, overRight));
    }
    if (queued)
    {
        g.setColour(p.green);
        g.fillRect(box.withWidth(3));
    }

    juce::Rectangle<int> nameArea(box.getX() + 8, box.getY(), 70, 21);
    if (const auto label = songPositionLabel(row, col); label.isNotEmpty())
    {
        const int width = (int) std::ceil(mono(9.0f).getStringWidthFloat(label)) + 2;
        text(g, label, nameArea.removeFromRight(juce::jmin(width, nameArea.getWidth())), mono(9.0f), p.green,
             juce::Justification::centredRight);
    }
    const auto name = cellLabel(row, col) + (ready ? juce::String() : kEllipsis);
    const auto nameColour = running ? p.amber : queued ? p.green : ready ? p.text : p.textFaint;
    text(g, name, nameArea, sans(11.0f), nameColour, juce::Justification::centredLeft);

    g.setColour(p.divider);
    g.fillRect(box.getX() + 42, box.getY() + 21, 1, 13);
    const bool flashedNow = isFlashed(row, col);
    const auto half = [&](bool over) { return ! ready ? p.textFaint : over || flashedNow ? p.text : p.textDim; };
    paintHalfLabels(g, box, half(overLeft), half(overRight));
}

void ScenesPanel::paintPlayerStrips(juce::Graphics& g) const
{
    const auto& p = theme::colours();
    for (int r = 0; r < grid->rows(); ++r)
        for (int c = 0; c < grid->columns(); ++c)
        {
            const auto& cell = *grid->cellAt(r, c);
            if (! cell.used || cell.fill)
                continue;
            const auto box = cellBox(r, c);
            for (int i = 0; i < 8; ++i)
            {
                const int player = i + 8 * bank;
                if (player < 0 || player >= kPlayerCount || ! cell.running[(size_t) player])
                    continue;
                auto colour = theme::adapt(p.players[i]);
                if (cell.silent[(size_t) player])
                    colour = colour.withAlpha(kStripFaded);
                g.setColour(colour);
                g.fillRect(box.getX() + 10 * i, box.getY(), i == 7 ? 16 : 10, 2);
            }
        }
}

void ScenesPanel::paintOverlays(juce::Graphics& g) const
{
    const auto& p = theme::colours();
    const juce::Colour flashTone(flashColour);
    for (const auto& [r, c] : flashed)
        if (grid->cellAt(r, c) != nullptr)
        {
            g.setColour(theme::adapt(flashTone).withAlpha(0.35f));
            g.fillRect(cellBox(r, c));
        }

    if (hasKeyboardFocus(false) && ! dragActive && grid->rows() > 0 && grid->columns() > 0)
    {
        const int r = juce::jlimit(0, grid->rows() - 1, curRow), c = juce::jlimit(0, grid->columns() - 1, curCol);
        cornerBrackets(g, cellBox(r, c), p.text);
    }
}

void ScenesPanel::paintDropFeedback(juce::Graphics& g) const
{
    const auto& p = theme::colours();
    const auto colour = theme::adapt(juce::Colour(target.colour));
    if (target.player >= 0 && target.kind == DropOn::Cell)
    {
        const auto box = cellBox(target.row, target.column);
        const bool used
            = grid->cellAt(target.row, target.column) != nullptr && grid->cellAt(target.row, target.column)->used;
        const auto area = target.adding ? box : halfBox(box, target.scope == 1);
        if (used)
        {
            g.setColour(p.track);
            g.fillRect(box.getX() + 2, box.getY() + 2, 82, 17);
        }
        g.setColour(colour);
        g.drawRect(area, 2);
        auto labelArea = area.reduced(target.adding ? 6 : 2, 0);
        if (used)
            labelArea.removeFromBottom(13);
        text(g, target.label, labelArea, mono(target.adding ? 9.0f : 8.0f, true), p.text, juce::Justification::centred,
             false);
    }

    if (dragActive && ! (target.player >= 0 && target.kind == DropOn::All))
    {
        g.setColour(p.raised);
        g.fillRect(allBox());
        text(g, "ALL", allBox(), mono(9.0f), p.textDim, juce::Justification::centred);
    }

    if (target.player >= 0 && target.kind != DropOn::Cell)
    {
        const int index = target.kind == DropOn::Column ? target.column : target.row;
        g.setColour(colour);
        for (const auto& [r, c] : cellsFor(target.kind, index))
        {
            const auto box = cellBox(r, c);
            g.drawRect(juce::Rectangle<int>(box.getX(), box.getY() + 2, 86, 32), 1);
        }
        const auto header = target.kind == DropOn::Row      ? rowNameBox(target.row)
                            : target.kind == DropOn::Column ? columnNameBox(target.column)
                                                            : allBox();
        g.setColour(p.track);
        g.fillRect(header);
        g.setColour(colour);
        g.drawRect(header, 2);
        text(g, target.label, header.reduced(4, 0), mono(9.0f, true), p.text, juce::Justification::centred, false);
    }
}

void ScenesPanel::paintBottom(juce::Graphics& g) const
{
    const auto& p = theme::colours();
    const juce::Rectangle<int> plusBoxes[]
        = { { 96 + 87 * grid->columns(), 9, 20, 20 }, { 9, 30 + 35 * grid->rows(), 86, 20 } };
    for (const auto& box : plusBoxes)
    {
        const bool over = hovered(box);
        g.setColour(over ? p.raised : p.panel);
        g.fillRect(box);
        text(g, "+", box, sans(12.0f), over ? p.text : p.textFaint, juce::Justification::centred);
    }

    if (padRows > 0 && padCols > 0 && grid->rows() > 0 && grid->columns() > 0)
    {
        const int r0 = juce::jlimit(0, grid->rows() - 1, padRow), c0 = juce::jlimit(0, grid->columns() - 1, padCol);
        const int r1 = juce::jmin(r0 + padRows, grid->rows()), c1 = juce::jmin(c0 + padCols, grid->columns());
        g.setColour(p.blue.withAlpha((juce::uint8) 0xd9));
        g.drawRect(cellBox(r0, c0).getUnion(cellBox(r1 - 1, c1 - 1)).expanded(2), 1);
    }

    const auto hold = holdBox();
    const bool overHold = hovered(hold);
    g.setColour(holdOn ? thirty(p.amber) : overHold ? p.panelHover : p.raised);
    g.fillRect(hold);
    text(g, "HOLD", hold, mono(9.0f, true),
         holdOn     ? p.amber
         : overHold ? p.text
                    : p.textDim,
         juce::Justification::centred);

    const auto fill = fillBox();
    const bool overFill = hovered(fill);
    if (! fillAvailable)
    {
        g.setColour(p.field);
        g.fillRect(fill);
        text(g, "FILL", fill, mono(9.0f, true), p.textDim.withAlpha((juce::uint8) 0x61), juce::Justification::centred);
    }
    else
    {
        g.setColour(fillIsHeld ? thirty(p.amber) : overFill ? p.panelHover : p.raised);
        g.fillRect(fill);
        text(g, "FILL", fill, mono(9.0f, true),
             fillIsHeld ? p.amber
             : overFill ? p.text
                        : p.textDim,
             juce::Justification::centred);
    }

    const auto& help = dragActive ? kHelpWhileDragging : kHelp;
    text(g, help, helpBox(), mono(9.0f), p.textFaint, juce::Justification::centredLeft);
}
juce::String ScenesPanel::songPositionLabel(int row, int col) const
{
    if (row != songPosRow || col != songPosCol || songBar <= 0)
        return {};
    auto label = kBarDot + juce::String(songBar) + "/" + juce::String(songBars);
    if (songType == 1)
        label << " FILL";
    else if (songType == 2)
        label << " TRANS";
    return label;
}
int ScenesPanel::helpLineWidth()
{
    const auto& font = mono(9.0f);
    return (int) std::ceil(juce::jmax(font.getStringWidthFloat(kHelp), font.getStringWidthFloat(kHelpWhileDragging)));
}
} // namespace corvel::ui
