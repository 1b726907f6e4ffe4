// What the edit window draws: the side panel, the sample view's frame and the roll with its key
// column, ruler, grid, loop shading, notes, a running recording, the playhead, the marquee and
// the hints. Straight from the note list with no caches; only what is in view is drawn.

#include "corvel/ui/edit/EditWindow.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
constexpr float kOutsideLoop = 0.34f;
} // namespace

juce::String EditWindow::hintText()
{
    // The velocity gesture is Alt-drag, and Linux and Windows keyboards have no Option key symbol.
    const juce::String joint = juce::String::fromUTF8("  ·  ");
    return juce::StringArray{ "click to write a note", "drag to select", "double-click to delete",
                              "drag its right edge for length", "Alt-drag for velocity" }
        .joinIntoString(joint);
}

void EditWindow::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    g.fillAll(p.panel);
    paintSidePanel(g);
    if (view == sampleView)
    {
        const int P = sidePanelWidth();
        const juce::Rectangle<int> area(P + 6, 8, juce::jmax(0, getWidth() - P - 12), juce::jmax(0, getHeight() - 16));
        g.setColour(p.field);
        g.fillRect(area);
        if (waveform == nullptr)
        {
            g.setColour(p.textFaint);
            g.setFont(theme::uiFont(12.0f, 0));
            g.drawText("no player", area, juce::Justification::centred, true);
        }
        return;
    }
    g.setColour(p.field);
    g.fillRect(noteArea());
    paintRows(g);
    paintRuler(g);
    juce::Graphics::ScopedSaveState clip(g);
    g.reduceClipRegion(noteArea());
    paintGrid(g);
    paintLoopShading(g);
    paintNotes(g);
    paintOverlay(g);
}

void EditWindow::paintSidePanel(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const int P = sidePanelWidth(), h = getHeight();
    g.setColour(p.raised);
    g.fillRect(0, 0, juce::jmax(0, P), h);
    g.setColour(p.divider);
    g.fillRect(P - 1, 0, 1, h);
    controls->paint(g);
    g.setColour(p.textFaint);
    g.setFont(theme::monoFont(8.0f, juce::Font::bold));
    g.drawText("NOTES", caption, juce::Justification::centredLeft, true);
    const auto nameArea = controls->nameArea();
    if (nameArea.getWidth() > 0 && nameArea.getHeight() > 0)
    {
        g.setColour(theme::adapt(colour));
        g.setFont(theme::uiFont(11.0f, juce::Font::bold));
        const auto shown = view == rollView && editingFill ? "FILL " + name : name;
        g.drawText(shown, nameArea, juce::Justification::centredLeft, true);
    }
}

void EditWindow::paintRows(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const int x0 = rollX(), W = rollWidth();
    for (int k = 0; k < rows; ++k)
    {
        const int y = rowTop(k);
        const int r = juce::jmax(1, rowTop(k + 1) - y);
        const int f = lowRow + rows - 1 - k;
        const juce::Rectangle<int> cell(x0 - 26, y, 24, juce::jmax(1, r - 1));
        bool strongLine = false;
        if (! sliceRows)
        {
            const int m = ((f % 12) + 12) % 12;
            const bool black = corvel::notes::keyRowStyle(f);
            g.setColour(black ? p.field : p.panelHover);
            g.fillRect(x0, y, W, r);
            g.setColour(f == 0 ? p.red : (f == 12 || f == -12) ? p.blue : black ? p.keyBlack : p.keyWhite);
            g.fillRect(cell);
            if (m == 0)
            {
                g.setColour(p.keyBlack);
                g.setFont(theme::uiFont(8.0f, juce::Font::bold));
                g.drawText(corvel::notes::pitchLabel(f), cell, juce::Justification::centred, true);
            }
            strongLine = m == 11;
        }
        else
        {
            const bool even = f % 2 == 0, beyond = f >= sliceCount;
            g.setColour(even ? p.panelHover : p.field);
            g.fillRect(x0, y, W, r);
            if (beyond)
            {
                g.setColour(p.field.withAlpha(0.6f));
                g.fillRect(x0, y, W, r);
            }
            g.setColour((even ? p.keyWhite : p.keyBlack).withAlpha(beyond ? 0.35f : 1.0f));
            g.fillRect(cell);
            if (r >= 8)
            {
                g.setColour((even ? p.keyBlack : p.keyWhite).withAlpha(beyond ? 0.4f : 1.0f));
                g.setFont(theme::uiFont(8.0f, juce::Font::bold));
                g.drawText(juce::String(f + 1), cell, juce::Justification::centred, true);
            }
            strongLine = f % 4 == 3;
        }
        g.setColour(strongLine ? p.rowLineStrong : p.rowLine);
        g.fillRect(x0, y, W, 1);
    }
}

void EditWindow::paintRuler(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const int x0 = rollX(), W = rollWidth();
    juce::Graphics::ScopedSaveState clip(g);
    g.reduceClipRegion(x0, 0, W, kRulerHeight);
    g.setColour(p.field);
    g.fillRect(x0, 3, W, 8);
    const int xs = xForBeat(loopStartBeats), xe = xForBeat(loopStartBeats + lengthBeats);
    const auto c = theme::adapt(colour);
    const bool active = gesture >= loopStartEdge || rulerHover != 0;
    const juce::Rectangle<int> bar(xs, 3, juce::jmax(3, xe - xs), 8);
    g.setColour(c.withAlpha(active ? 0.72f : 0.52f));
    g.fillRect(bar);
    if (bar.getWidth() >= 46)
    {
        g.setColour(p.onAccent);
        g.setFont(theme::monoFont(8.0f, juce::Font::bold));
        g.drawText(barsText(lengthBeats * 0.25), bar, juce::Justification::centred, true);
    }
    auto handle = [&](int x, int edge) {
        const bool lit = rulerHover == edge || gesture == edge;
        g.setColour(lit ? p.contrast : p.text.withAlpha((juce::uint8) 184));
        g.fillRect(x, 2, 3, 10);
    };
    handle(xs, loopStartEdge);
    handle(xe - 3, loopEndEdge);
}

void EditWindow::paintGrid(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const int A = noteAreaHeight(), W = rollWidth();
    const double V = visibleBeats();
    const double spacing = W / juce::jmax(1.0, V / gridBeats);
    const double first = juce::jmax(0.0, std::floor(scrollBeats / gridBeats) * gridBeats);
    const double last = juce::jmin(scrollBeats + V, timelineSpan()) + 1e-9;
    for (int i = 0;; ++i)
    {
        const double t = first + i * gridBeats;
        if (t > last)
            break;
        const double whole = std::round(t);
        if (std::abs(t - whole) < 1e-6)
            g.setColour(std::fmod(whole, 4.0) == 0.0 ? p.gridStrong : p.grid);
        else if (spacing >= 3.0)
            g.setColour(p.gridFaint);
        else
            continue;
        g.fillRect(xForBeat(t), kNoteTop, 1, A);
    }
}

void EditWindow::paintLoopShading(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const auto area = noteArea();
    const int xs = xForBeat(loopStartBeats), xe = xForBeat(loopStartBeats + lengthBeats);
    g.setColour(p.backdrop.withAlpha((juce::uint8) 107));
    g.fillRect(juce::Rectangle<int>::leftTopRightBottom(area.getX(), area.getY(), juce::jmax(area.getX(), xs),
                                                        area.getBottom()));
    g.fillRect(juce::Rectangle<int>::leftTopRightBottom(juce::jmin(area.getRight(), juce::jmax(area.getX(), xe)),
                                                        area.getY(), area.getRight(), area.getBottom()));
    g.setColour(theme::adapt(colour).withAlpha((juce::uint8) 191));
    g.fillRect(xs, area.getY(), 1, area.getHeight());
    g.fillRect(xe, area.getY(), 1, area.getHeight());
}

bool EditWindow::noteVisible(const corvel::Note& note) const
{
    if (note.semi < lowRow || note.semi >= lowRow + rows)
        return false;
    return note.start + note.len >= scrollBeats && note.start <= scrollBeats + visibleBeats();
}

juce::Rectangle<int> EditWindow::noteBox(const corvel::Note& note) const
{
    const int k = lowRow + rows - 1 - note.semi;
    const int r = rowTop(k + 1) - rowTop(k);
    if (r < 4)
        return {};
    const int x1 = xForBeat(note.start);
    return { x1, rowTop(k) + 1, juce::jmax(3, xForBeat(note.start + note.len) - x1), r - 3 };
}

void EditWindow::paintNotes(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const auto c = theme::adapt(colour);
    const auto edge = theme::stronger(c, 0.4f).withMultipliedAlpha(0.8f);
    for (int i = 0; i < (int) notes.size(); ++i)
    {
        const auto& note = notes[(size_t) i];
        if (! noteVisible(note))
            continue;
        const auto box = noteBox(note);
        if (box.isEmpty())
            continue;
        float u
            = note.start >= loopStartBeats - 1e-9 && note.start < loopStartBeats + lengthBeats ? 1.0f : kOutsideLoop;
        if (sliceRows && (note.semi < 0 || note.semi >= sliceCount))
            u = kOutsideLoop;
        const float v = juce::jlimit(0.0f, 1.0f, note.vel);
        g.setColour(c.withAlpha(u * (v * 0.6f + 0.35f)));
        g.fillRect(box);
        const bool picked = selection.count(i) != 0;
        g.setColour((picked ? p.text : edge).withMultipliedAlpha(u));
        g.drawRect(box, picked ? 2 : 1);
    }
    for (const auto& note : recording)
    {
        if (! noteVisible(note))
            continue;
        const auto box = noteBox(note);
        if (box.isEmpty())
            continue;
        g.setColour(p.red.withAlpha(0.45f + 0.5f * juce::jlimit(0.0f, 1.0f, note.vel)));
        g.fillRect(box);
        g.setColour(p.red);
        g.drawRect(box, 1);
    }
}

void EditWindow::paintOverlay(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const auto area = noteArea();
    if (const int x = playheadColumn(); x != kNoColumn)
    {
        g.setColour(p.orange);
        g.fillRect(x, area.getY(), 1, area.getHeight());
    }
    if (gesture == marquee && dragCurrent != dragStart)
    {
        const auto box = juce::Rectangle<int>(dragStart, dragCurrent).getIntersection(area);
        g.setColour(p.text.withAlpha((juce::uint8) 26));
        g.fillRect(box);
        g.setColour(p.text.withAlpha((juce::uint8) 166));
        g.drawRect(box, 1);
    }
    if (notes.empty())
    {
        g.setColour(p.textFaint);
        g.setFont(theme::uiFont(10.0f, 0));
        g.drawText(hintText(), area, juce::Justification::centred, true);
    }
}
} // namespace corvel::ui
