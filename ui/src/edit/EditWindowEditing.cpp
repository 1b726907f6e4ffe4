// The edit window's roll: geometry, the mouse, the wheel and the keys, and the note, view and
// row operations behind them. Every change of the notes ends in commitNotes.

#include "corvel/ui/edit/EditWindow.h"

#include "corvel/audio/PlayerState.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
bool near(double a, double b) { return juce::approximatelyEqual(a, b); }

struct GridStep
{
    double beats;
    const char* caption;
};
constexpr GridStep kGridSteps[]
    = { { 1.0, "1/4" }, { 0.5, "1/8" }, { 0.25, "1/16" }, { 1.0 / 3.0, "1/8T" }, { 0.125, "1/32" } };

/** JUCE rounds halves away from zero, as the grid wants. */
double roundTo(double value, double step) { return std::round(value / step) * step; }
} // namespace

// ---- geometry --------------------------------------------------------------------------------

int EditWindow::xForBeat(double beat) const
{
    return rollX() + (int) ((beat - scrollBeats) / juce::jmax(1e-9, visibleBeats()) * rollWidth());
}

int EditWindow::playheadColumn() const
{
    const double position = editingFill ? fillPosition : partPosition;
    return position >= 0.0 ? xForBeat(position) : kNoColumn;
}

double EditWindow::beatAtX(double x) const
{
    const int W = rollWidth();
    return (x - rollX()) / (W == 0 ? 1.0 : (double) W) * visibleBeats() + scrollBeats;
}

int EditWindow::rowTop(int k) const
{
    return kNoteTop + (int) std::llrint((double) noteAreaHeight() * k / juce::jmax(1, rows));
}

double EditWindow::timelineSpan() const
{
    if (editingFill)
        return lengthBeats;
    return juce::jmax(lengthBeats + loopStartBeats, 4.0 * lengthBeats);
}

double EditWindow::editLimit() const
{
    if (editingFill)
        return lengthBeats;
    if (hasFixedLength())
        return timelineSpan();
    return juce::jmin(128.0, 2.0 * lengthBeats);
}

double EditWindow::minZoom() const { return lengthBeats / juce::jmax(1e-9, timelineSpan()); }

double EditWindow::maxZoom() const { return juce::jmax(minZoom(), lengthBeats); }

int EditWindow::lowestRowValue() const { return sliceRows ? 0 : -36; }

int EditWindow::highestRowValue() const { return sliceRows ? juce::jmax(sliceCount, 6) - 1 : 36; }

int EditWindow::clampLowRow(int value) const
{
    const int lo = lowestRowValue();
    return juce::jlimit(lo, juce::jmax(lo, highestRowValue() - rows + 1), value);
}

double EditWindow::snapBeat(double beat) const { return snap ? roundTo(beat, gridBeats) : beat; }

int EditWindow::noteAt(juce::Point<int> at) const
{
    for (int i = (int) notes.size() - 1; i >= 0; --i)
    {
        const auto& note = notes[(size_t) i];
        const int k = lowRow + rows - 1 - note.semi;
        if (k < 0 || k >= rows)
            continue;
        const int top = rowTop(k), height = juce::jmax(1, rowTop(k + 1) - top);
        if (at.y < top || at.y >= top + height)
            continue;
        const int xs = xForBeat(note.start), xe = xForBeat(note.start + note.len);
        if (at.x >= xs && at.x <= juce::jmax(xe, xs + 4))
            return i;
    }
    return -1;
}

int EditWindow::rowAt(int y) const
{
    const double rowHeight = (double) noteAreaHeight() / juce::jmax(1, rows);
    int k = juce::jlimit(0, rows - 1, (int) std::floor((y - kNoteTop) / juce::jmax(1e-9, rowHeight)));
    while (k > 0 && y < rowTop(k))
        --k;
    while (k < rows - 1 && y >= rowTop(k + 1))
        ++k;
    return lowRow + rows - 1 - k;
}

// ---- mouse -----------------------------------------------------------------------------------

void EditWindow::mouseDown(const juce::MouseEvent& e)
{
    if (player == nullptr || view != rollView)
        return;
    const auto at = e.getPosition();
    const int x0 = rollX(), W = rollWidth();
    if (at.x >= x0 && at.x < x0 + W && at.y >= 0 && at.y <= kRulerHeight - 1)
    {
        grabKeyboardFocus();
        gesture = rulerHit(at.x);
        grabOffset = beatAtX(at.x) - loopStartBeats;
        repaint();
        return;
    }
    if (! noteArea().contains(at))
        return;
    grabKeyboardFocus();
    const int i = noteAt(at);
    const auto mods = e.mods;
    if (mods.isRightButtonDown())
    {
        if (i >= 0)
            eraseNote(i);
        return;
    }
    if (i >= 0)
    {
        const bool additive = mods.isCommandDown() || mods.isShiftDown();
        if (additive)
        {
            resetQuantize();
            if (selection.count(i) != 0)
            {
                selection.erase(i);
                if (anchor == i)
                    anchor = selection.empty() ? -1 : *selection.begin();
                repaint();
                return;
            }
            selection.insert(i);
        }
        else if (selection.count(i) == 0)
        {
            resetQuantize();
            selection = { i };
        }
        draggedNote = i;
        anchor = i;
        undoPushed = false;
        repaint();
        const auto& note = notes[(size_t) i];
        if (mods.isAltDown())
            gesture = noteVelocity;
        else if (std::abs(at.x - xForBeat(note.start + note.len)) > 5)
        {
            gesture = moveNotes;
            grabOffset = beatAtX(at.x) - note.start;
        }
        else
            gesture = noteLength;
        velocityOffset = 0;
        return;
    }
    const bool additive = mods.isCommandDown() || mods.isShiftDown();
    dragStart = dragCurrent = at;
    baseSelection.clear();
    if (additive)
        baseSelection = selection;
    else
    {
        selection.clear();
        anchor = -1;
        resetQuantize();
    }
    gesture = marquee;
    clickWrites = ! additive;
    draggedNote = -1;
    repaint();
}

void EditWindow::mouseDrag(const juce::MouseEvent& e)
{
    if (gesture == noGesture)
        return;
    const auto at = e.getPosition();
    if (gesture == marquee)
    {
        dragCurrent = at;
        if (std::lround(at.getDistanceFrom(e.getMouseDownPosition())) > 3)
            clickWrites = false;
        updateMarquee();
        repaint();
        return;
    }
    if (gesture >= loopStartEdge)
    {
        dragRuler(at.x);
        return;
    }
    dragNotes(e);
}

void EditWindow::dragRuler(int x)
{
    const double f = beatAtX(x), L = lengthBeats, S = loopStartBeats;
    if (gesture == loopStartEdge)
    {
        const double from = juce::jmin(f, S + L - 1.0);
        setLoop(from, S + L - from);
    }
    else if (gesture == loopEndEdge)
        setLoop(S, juce::jmax(1.0, f - S));
    else
        setLoop(f - grabOffset, L);
}

void EditWindow::dragNotes(const juce::MouseEvent& e)
{
    if (draggedNote < 0 || draggedNote >= (int) notes.size())
        return;
    if (! undoPushed)
    {
        pushUndo();
        undoPushed = true;
    }
    const auto at = e.getPosition();
    auto& note = notes[(size_t) draggedNote];
    const double limit = editLimit();
    if (gesture == moveNotes)
    {
        const double b = snapBeat(beatAtX(at.x) - grabOffset);
        const double start = juce::jlimit(0.0, juce::jmax(0.0, limit - note.len), b);
        const int row = juce::jlimit(lowestRowValue(), highestRowValue(), rowAt(at.y));
        corvel::notes::moveSelected(notes, selection, start - note.start, row - note.semi, limit, lowestRowValue(),
                                    highestRowValue());
    }
    else if (gesture == noteLength)
    {
        const double d = snapBeat(beatAtX(at.x) - note.start);
        note.len = juce::jlimit(gridBeats * 0.5, juce::jmax(gridBeats, limit - note.start), d);
    }
    else if (gesture == noteVelocity)
    {
        const int p = (int) std::lround(at.y - e.getMouseDownY());
        const float change = (float) (p - velocityOffset) / 100.0f;
        for (const int i : selection)
            if (i >= 0 && i < (int) notes.size())
                notes[(size_t) i].vel = juce::jlimit(0.05f, 1.0f, notes[(size_t) i].vel - change);
        velocityOffset = p;
    }
    growLengthToFit();
    commitNotes(notes, editingFill);
    repaint();
}

void EditWindow::mouseUp(const juce::MouseEvent& e)
{
    const bool write = gesture == marquee && clickWrites;
    gesture = noGesture;
    draggedNote = -1;
    velocityOffset = 0;
    clickWrites = false;
    if (write)
        writeNoteAt(e.getPosition());
    repaint();
}

void EditWindow::mouseDoubleClick(const juce::MouseEvent& e)
{
    if (player == nullptr || view != rollView || e.mods.isRightButtonDown() || ! noteArea().contains(e.getPosition()))
        return;
    const int i = noteAt(e.getPosition());
    if (i < 0)
        return;
    gesture = noGesture;
    draggedNote = -1;
    velocityOffset = 0;
    clickWrites = false;
    eraseNote(i);
}

void EditWindow::eraseNote(int index)
{
    pushUndo();
    notes.erase(notes.begin() + index);
    selection.clear();
    anchor = -1;
    commitNotes(notes, editingFill);
    repaint();
}

void EditWindow::mouseMove(const juce::MouseEvent& e)
{
    const auto at = e.getPosition();
    const bool overRuler
        = view == rollView && at.x >= rollX() && at.x < getWidth() && at.y >= 0 && at.y <= kRulerHeight - 1;
    const int hover = overRuler ? rulerHit(at.x) : 0;
    if (hover == rulerHover)
        return;
    rulerHover = hover;
    setMouseCursor(hover == loopStartEdge || hover == loopEndEdge ? juce::MouseCursor::LeftRightResizeCursor
                   : hover == wholeLoop                           ? juce::MouseCursor::DraggingHandCursor
                                                                  : juce::MouseCursor::NormalCursor);
    repaint(rollX(), 0, rollWidth(), kRulerHeight);
}

void EditWindow::mouseExit(const juce::MouseEvent&)
{
    if (rulerHover == 0)
        return;
    rulerHover = 0;
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint(rollX(), 0, rollWidth(), kRulerHeight);
}

int EditWindow::rulerHit(int x) const
{
    if (editingFill)
        return 0;
    const int xs = xForBeat(loopStartBeats), xe = xForBeat(loopStartBeats + lengthBeats);
    if (std::abs(x - xs) <= 6)
        return loopStartEdge;
    if (std::abs(x - xe) <= 6)
        return loopEndEdge;
    if (xs < x && x < xe)
        return wholeLoop;
    return 0;
}

void EditWindow::writeNoteAt(juce::Point<int> at)
{
    if (! noteArea().contains(at))
        return;
    double b = beatAtX(at.x);
    if (snap)
        b = roundTo(b, gridBeats);
    const double start = b < 0.0 ? 0.0 : juce::jmin(juce::jmax(0.0, editLimit() - gridBeats), b);
    const int row = juce::jlimit(lowestRowValue(), highestRowValue(), rowAt(at.y));
    for (const auto& note : notes)
        if (note.semi == row && std::abs(note.start - start) <= 1e-6)
            return;
    pushUndo();
    notes.push_back({ start, gridBeats, row, kNewVelocity });
    selection = { (int) notes.size() - 1 };
    anchor = (int) notes.size() - 1;
    commitNotes(notes, editingFill);
    repaint();
}

void EditWindow::updateMarquee()
{
    const auto area = noteArea();
    auto clampPoint = [&](juce::Point<int> p) {
        return juce::Point<int>(juce::jlimit(area.getX(), area.getRight(), p.x),
                                juce::jlimit(area.getY(), area.getBottom(), p.y));
    };
    const auto a = clampPoint(dragStart), b = clampPoint(dragCurrent);
    const double fromBeat = beatAtX(juce::jmin(a.x, b.x)), toBeat = beatAtX(juce::jmax(a.x, b.x));
    const int r1 = rowAt(a.y), r2 = rowAt(b.y);
    const int lowRowValue = juce::jmin(r1, r2), highRowValue = juce::jmax(r1, r2);
    selection = baseSelection;
    for (int i = 0; i < (int) notes.size(); ++i)
    {
        const auto& note = notes[(size_t) i];
        if (note.semi >= lowRowValue && note.semi <= highRowValue && note.start <= toBeat
            && note.start + note.len >= fromBeat)
            selection.insert(i);
    }
    anchor = selection.empty() ? -1 : *selection.begin();
    resetQuantize();
}

// ---- undo and quantize -----------------------------------------------------------------------

void EditWindow::pushUndo()
{
    resetQuantize();
    undoStack.push_back(notes);
    if (undoStack.size() > (size_t) kUndoSteps)
        undoStack.erase(undoStack.begin());
}

void EditWindow::undo()
{
    if (undoStack.empty())
        return;
    notes = std::move(undoStack.back());
    undoStack.pop_back();
    forgetSelection();
    commitNotes(notes, editingFill);
    repaint();
}

void EditWindow::beginQuantize()
{
    if (! quantizeMemory.empty() || notes.empty())
        return;
    pushUndo();
    if (selection.empty())
        for (int i = 0; i < (int) notes.size(); ++i)
            quantizeMemory.push_back({ i, notes[(size_t) i].start });
    else
        for (const int i : selection)
            if (i >= 0 && i < (int) notes.size())
                quantizeMemory.push_back({ i, notes[(size_t) i].start });
}

void EditWindow::applyQuantize(float strength)
{
    if (quantizeMemory.empty())
        return;
    const double limit = hasFixedLength() ? timelineSpan() : lengthBeats;
    corvel::notes::quantizeFrom(notes, quantizeMemory, strength, gridBeats, limit);
    commitNotes(notes, editingFill);
    repaint();
}

void EditWindow::resetQuantize()
{
    quantizeMemory.clear();
    if (quantFader.getValue() != 0.0f)
    {
        quantFader.setValue(0.0f, false);
        quantFader.repaint();
    }
}

// ---- selection operations --------------------------------------------------------------------

void EditWindow::selectAll()
{
    resetQuantize();
    selection.clear();
    for (int i = 0; i < (int) notes.size(); ++i)
        selection.insert(i);
    anchor = notes.empty() ? -1 : 0;
    repaint();
}

void EditWindow::deleteSelection()
{
    if (selection.empty())
        return;
    pushUndo();
    corvel::notes::deleteSelected(notes, selection);
    anchor = -1;
    commitNotes(notes, editingFill);
    repaint();
}

void EditWindow::duplicateSelection()
{
    if (selection.empty())
        return;
    pushUndo();
    if (! corvel::notes::duplicateSelected(notes, selection, editLimit(), lengthBeats))
    {
        undoStack.pop_back();
        return;
    }
    anchor = *selection.begin();
    growLengthToFit();
    commitNotes(notes, editingFill);
    repaint();
}

void EditWindow::resizeSelection(double deltaBeats)
{
    if (selection.empty())
        return;
    pushUndo();
    corvel::notes::resizeSelected(notes, selection, deltaBeats, gridBeats, editLimit());
    growLengthToFit();
    commitNotes(notes, editingFill);
    repaint();
}

void EditWindow::nudgeSelection(int direction, bool bar)
{
    if (selection.empty())
        return;
    const double step = bar ? 4.0 : gridBeats;
    const int reference = selection.count(anchor) != 0 ? anchor : *selection.begin();
    if (reference < 0 || reference >= (int) notes.size())
        return;
    const double from = notes[(size_t) reference].start;
    double target = from + direction * step;
    if (snap)
        target = roundTo(target, step);
    moveSelection(target - from, 0);
}

void EditWindow::moveSelection(double deltaBeats, int deltaSemitones)
{
    if (selection.empty())
        return;
    pushUndo();
    corvel::notes::moveSelected(notes, selection, deltaBeats, deltaSemitones, editLimit(), lowestRowValue(),
                                highestRowValue());
    growLengthToFit();
    ensureAnchorVisible();
    commitNotes(notes, editingFill);
    repaint();
}

void EditWindow::ensureAnchorVisible()
{
    if (anchor < 0 || anchor >= (int) notes.size())
        return;
    const auto& note = notes[(size_t) anchor];
    if (note.semi < lowRow)
        scrollRows(note.semi - lowRow);
    else if (note.semi >= lowRow + rows)
        scrollRows(note.semi - lowRow - rows + 1);
    const double V = visibleBeats();
    if (scrollBeats > note.start)
        scrollBy(note.start - scrollBeats);
    else if (note.start + note.len > scrollBeats + V)
        scrollBy(note.start + note.len - scrollBeats - V);
}

void EditWindow::growLengthToFit()
{
    if (editingFill || player == nullptr || hasFixedLength())
        return;
    lengthBeats = juce::jmax(corvel::notes::lengthFor(notes), lengthBeats);
    clampView();
}

// ---- zoom, scroll and rows -------------------------------------------------------------------

void EditWindow::setZoom(double z)
{
    zoom = juce::jlimit(minZoom(), maxZoom(), z);
    scrollBeats = loopStartBeats + lengthBeats / 2.0 - visibleBeats() / 2.0;
    clampView();
    repaint();
}

void EditWindow::zoomAt(double z, int mouseX)
{
    z = juce::jlimit(minZoom(), maxZoom(), z);
    if (near(z, zoom))
        return;
    const int W = rollWidth();
    const double m = (mouseX - rollX()) / (W == 0 ? 1.0 : (double) W);
    scrollBeats += (lengthBeats / zoom) * m - (lengthBeats / z) * m;
    zoom = z;
    clampView();
    repaint();
}

double EditWindow::zoomForSlider(float value) const
{
    return minZoom() * std::pow(maxZoom() / minZoom(), (double) juce::jlimit(0.0f, 1.0f, value));
}

void EditWindow::clampView()
{
    zoom = juce::jlimit(minZoom(), maxZoom(), zoom);
    scrollBeats = juce::jlimit(0.0, juce::jmax(0.0, timelineSpan() - visibleBeats()), scrollBeats);
    syncSliders();
}

void EditWindow::syncSliders()
{
    if (syncing)
        return;
    const double position
        = std::log(juce::jmax(1e-9, zoom / minZoom())) / std::log(juce::jmax(1.000000001, maxZoom() / minZoom()));
    viewFader.setValue((float) juce::jlimit(0.0, 1.0, position), false);
    rowsFader.setValue((float) (49 - rows) / 43.0f, false);
    viewFader.repaint();
    rowsFader.repaint();
}

void EditWindow::scrollBy(double beats)
{
    const double old = scrollBeats;
    scrollBeats += beats;
    clampView();
    if (! near(old, scrollBeats))
        repaint();
}

void EditWindow::scrollRows(int delta)
{
    const int next = clampLowRow(lowRow + delta);
    if (next == lowRow)
        return;
    lowRow = next;
    repaint();
}

void EditWindow::setRowsBy(int delta)
{
    const int next = juce::jlimit(kMinRows, kMaxRows, rows + delta);
    if (next == rows)
        return;
    const int old = rows;
    rows = next;
    lowRow = clampLowRow(lowRow + (old - next) / 2);
    repaint();
    syncSliders();
}

void EditWindow::resetRows()
{
    const int wantedRows = sliceRows ? juce::jlimit(kMinRows, kMaxRows, sliceCount) : 17;
    const int wantedLow = sliceRows ? 0 : -2;
    if (wantedRows == rows && wantedLow == lowRow)
        return;
    rows = wantedRows;
    lowRow = wantedLow;
    syncSliders();
    repaint();
}

void EditWindow::setSliceRows(bool on, int count)
{
    count = juce::jmax(0, count);
    const bool flagChanged = on != sliceRows, countChanged = count != sliceCount;
    const int oldCount = sliceCount;
    sliceRows = on;
    sliceCount = count;
    if (flagChanged)
        resetRows();
    else if (on && countChanged)
    {
        if (count > oldCount && rows >= oldCount)
        {
            rows = juce::jlimit(kMinRows, kMaxRows, count);
            syncSliders();
        }
        scrollRows(0);
    }
    if (flagChanged || countChanged)
        repaint();
}

void EditWindow::cycleGrid()
{
    const int count = (int) std::size(kGridSteps);
    int next = 1; // an unknown step becomes 1/8
    for (int i = 0; i < count; ++i)
        if (near(kGridSteps[i].beats, gridBeats))
            next = (i + 1) % count;
    gridBeats = kGridSteps[next].beats;
    gridPill.setText(kGridSteps[next].caption);
    repaint();
}

void EditWindow::setGridStep(double beats)
{
    gridBeats = beats > 0.0 ? beats : 0.25;
    for (const auto& step : kGridSteps)
        if (near(step.beats, gridBeats))
            gridPill.setText(step.caption);
    repaint();
}

// ---- wheel and keys --------------------------------------------------------------------------

void EditWindow::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (view != rollView)
        return;
    const auto mods = e.mods;
    if (mods.isCommandDown() || mods.isAltDown())
    {
        if (wheel.deltaY != 0.0f)
            zoomAt(wheel.deltaY > 0.0f ? zoom * 1.6 : zoom / 1.6, e.getPosition().x);
        return;
    }
    float a = wheel.deltaX, b = mods.isShiftDown() ? 0.0f : wheel.deltaY;
    if (mods.isShiftDown() && wheel.deltaX == 0.0f)
    {
        a = wheel.deltaY;
        b = 0.0f;
    }
    if (std::abs(a) > std::abs(b))
    {
        scrollBy(-visibleBeats() * a);
        return;
    }
    const float t = juce::jlimit(-10.0f, 10.0f, wheelAccumulator + b);
    const int n = (int) (t / 0.1f); // a tenth of a wheel step per row
    if (n == 0)
    {
        wheelAccumulator = t;
        return;
    }
    wheelAccumulator = t - (float) n * 0.1f;
    scrollRows(n);
}

bool EditWindow::keyPressed(const juce::KeyPress& key)
{
    if (view != rollView)
        return false;
    const auto mods = key.getModifiers();
    const bool ctrl = mods.isCommandDown(), shift = mods.isShiftDown();
    const int code = key.getKeyCode();
    const auto lower = juce::CharacterFunctions::toLowerCase((juce::juce_wchar) code);
    const auto typed = key.getTextCharacter();
    const bool plus = code == '+' || code == '=' || typed == '+' || typed == '=';
    const bool minus = code == '-' || code == '_' || typed == '-' || typed == '_';

    if (ctrl)
    {
        if (lower == 'd')
        {
            duplicateSelection();
            return true;
        }
        if (lower == 'a')
        {
            selectAll();
            return true;
        }
        if (lower == 'z')
        {
            // Ctrl+Shift+Z is every editor's redo: with nothing to redo it must not undo more.
            if (! shift)
                undo();
            return true;
        }
        if (code == '[' || code == ']')
        {
            resizeSelection(code == '[' ? -gridBeats : gridBeats);
            return true;
        }
        if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
        {
            nudgeSelection(code == juce::KeyPress::leftKey ? -1 : 1, shift);
            return true;
        }
        if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
        {
            moveSelection(0.0, (code == juce::KeyPress::upKey ? 1 : -1) * (shift ? 12 : 1));
            return true;
        }
        if (plus || minus)
        {
            setZoom(plus ? zoom * 1.6 : zoom / 1.6);
            return true;
        }
        if (lower == 's' || lower == 'g')
            return false; // Ctrl+S saves in the main window
    }

    if (code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey)
    {
        deleteSelection();
        return true;
    }
    if (lower == 's')
    {
        snap = ! snap;
        snapPill.setLit(snap);
        return true;
    }
    if (lower == 'g')
    {
        cycleGrid();
        return true;
    }
    if (plus || minus)
    {
        setRowsBy(plus ? -12 : 12);
        return true;
    }
    if (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey)
    {
        const int direction = code == juce::KeyPress::leftKey ? -1 : 1;
        if (! selection.empty())
            nudgeSelection(direction, shift);
        else
            scrollBy(direction * (shift ? visibleBeats() : 4.0));
        return true;
    }
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey)
    {
        const int direction = code == juce::KeyPress::upKey ? 1 : -1;
        if (! selection.empty())
            moveSelection(0.0, direction * (shift ? 12 : 1));
        else if (shift)
            scrollRows(direction * 12);
        else
            setRowsBy(-direction * 12);
        return true;
    }
    if (code == juce::KeyPress::escapeKey && onClose)
    {
        onClose();
        return true;
    }
    return false;
}
} // namespace corvel::ui
