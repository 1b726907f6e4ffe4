#include "corvel/ui/strip/StripRoll.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"

#include <algorithm>
#include <cmath>

namespace corvel::ui
{
StripRoll::StripRoll(juce::Colour c) : colour(c) {}

void StripRoll::setNotes(const NoteList& notes, double loopBeats)
{
    shown = notes;
    loop = loopBeats >= 1.0 ? loopBeats : std::max(4.0, notes::lengthFor(shown));
    lowest = 0;
    highest = 12;
    if (! shown.empty())
    {
        const auto [low, high] = std::minmax_element(shown.begin(), shown.end(),
                                                     [](const Note& a, const Note& b) { return a.semi < b.semi; });
        // At least an octave tall, so a one-note part does not fill the whole height.
        lowest = low->semi;
        highest = std::max(high->semi, lowest + 11);
    }
    // Indices of a list that is gone mean nothing.
    for (auto it = selected.begin(); it != selected.end();)
        it = *it >= (int) shown.size() ? selected.erase(it) : std::next(it);
    repaint();
}

void StripRoll::setPlayhead(double beat)
{
    const double next = beat < 0.0 ? -1.0 : std::fmod(beat, loop);
    if (std::abs(next - playhead) < 1.0e-3)
        return;
    // The line is one pixel wide and the rest of the roll stays as it was: only the columns
    // it leaves and reaches are painted again, and only when it moved by a pixel.
    const int before = playheadColumn();
    playhead = next;
    const int now = playheadColumn();
    if (now == before)
        return;
    for (const int x : { before, now })
        if (x != kNoColumn)
            repaint(x, 0, 1, getHeight());
}

int StripRoll::playheadColumn() const
{
    if (playhead < 0.0)
        return kNoColumn;
    const auto inner = getLocalBounds().toFloat().reduced(2.0f);
    return (int) (inner.getX() + float(playhead / loop) * inner.getWidth());
}

juce::Rectangle<float> StripRoll::noteBox(const Note& note) const
{
    const auto area = getLocalBounds().toFloat().reduced(2.0f);
    const float rows = float(highest - lowest + 1);
    const float rowHeight = area.getHeight() / rows;
    const float x = area.getX() + float(note.start / loop) * area.getWidth();
    const float w = std::max(2.0f, float(note.len / loop) * area.getWidth() - 1.0f);
    const float y = area.getBottom() - float(note.semi - lowest + 1) * rowHeight;
    return { x, y, w, std::max(2.0f, rowHeight - 1.0f) };
}

int StripRoll::noteAt(juce::Point<float> point) const
{
    for (int i = (int) shown.size() - 1; i >= 0; --i)
        if (noteBox(shown[(size_t) i]).expanded(1.0f).contains(point))
            return i;
    return -1;
}

void StripRoll::paint(juce::Graphics& g)
{
    const auto& palette = theme::colours();
    const auto area = getLocalBounds().toFloat();
    g.setColour(palette.field);
    g.fillRoundedRectangle(area, 3.0f);
    const auto inner = area.reduced(2.0f);
    for (int beat = 1; beat < (int) std::ceil(loop); ++beat)
    {
        const float x = inner.getX() + float(beat / loop) * inner.getWidth();
        g.setColour(beat % 4 == 0 ? palette.gridStrong : palette.gridFaint);
        g.drawVerticalLine((int) x, inner.getY(), inner.getBottom());
    }
    const auto tone = theme::adapt(colour);
    for (size_t i = 0; i < shown.size(); ++i)
    {
        const auto box = noteBox(shown[i]);
        g.setColour(tone.withAlpha(0.45f + 0.5f * juce::jlimit(0.0f, 1.0f, shown[i].vel)));
        g.fillRect(box);
        if (isSelected((int) i))
        {
            g.setColour(palette.contrast);
            g.drawRect(box, 1.0f);
        }
    }
    if (const int x = playheadColumn(); x != kNoColumn)
    {
        g.setColour(palette.orange);
        g.drawVerticalLine(x, inner.getY(), inner.getBottom());
    }
    g.setColour(palette.line);
    g.drawRoundedRectangle(area.reduced(0.5f), 3.0f, 1.0f);
}

void StripRoll::mouseDown(const juce::MouseEvent& e)
{
    const int hit = noteAt(e.position);
    if (! e.mods.isShiftDown())
        selected.clear();
    if (hit >= 0 && ! selected.insert(hit).second)
        selected.erase(hit);
    repaint();
}
} // namespace corvel::ui
