#include "corvel/ui/master/CreatePanel.h"

#include "corvel/ui/widgets/SystemSeam.h"
#include "corvel/ui/widgets/Theme.h"

#include <cmath>

namespace corvel::ui
{
CreatePanel::GrabButton::GrabButton()
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    setRepaintsOnMouseActivity(true);
}

juce::String CreatePanel::GrabButton::caption() const
{
    return "GRAB " + juce::String(files.size()) + (files.size() == 1 ? " FILE" : " FILES")
           + juce::String::fromUTF8("  →  DAW");
}

void CreatePanel::GrabButton::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const int h = getHeight();
    g.fillAll(isMouseOver() ? theme::stronger(p.green, 0.15f) : p.green);
    g.setColour(p.onAccent);
    for (const int x : { 9, 13 })
        for (const int y : { h / 2 - 5, h / 2 - 1, h / 2 + 3 })
            g.fillRect(x, y, 2, 2);
    g.setFont(theme::monoFont(10.0f, juce::Font::bold));
    g.drawText(caption(), getLocalBounds().withTrimmedLeft(22), juce::Justification::centred, false);
}

void CreatePanel::GrabButton::mouseDown(const juce::MouseEvent&) { dragStarted = false; }

void CreatePanel::GrabButton::mouseUp(const juce::MouseEvent&) { dragStarted = false; }

void CreatePanel::GrabButton::mouseDrag(const juce::MouseEvent& e)
{
    if (dragStarted || files.isEmpty() || juce::roundToInt(e.getDistanceFromDragStart()) < 6)
        return;
    dragStarted = true; // one drag per press, however long the pointer keeps moving
    if (juce::DragAndDropContainer::findParentDragContainerFor(this) != nullptr)
        systemSeam().dragFilesOut(files, *this);
}

void CreatePanel::EnergyBars::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const float h = (float) getHeight();
    const auto level = theme::adapt(p.blue).withAlpha(enabled ? (juce::uint8) 255 : (juce::uint8) 140);
    for (int i = 0; i < kSections; ++i)
    {
        const float x = (float) (i * kPitch);
        g.setColour(p.field);
        g.fillRect(x, 0.0f, (float) kColumnWidth, h);
        g.setColour(p.divider);
        for (int j = 1; j <= 4; ++j)
            g.fillRect(x, h - h / 5.0f * (float) j, (float) kColumnWidth, 1.0f);
        const int v = values[(size_t) i];
        if (v > 0)
        {
            const float top = h - (float) v * h / 5.0f;
            g.setColour(level);
            g.fillRect(x, top, (float) kColumnWidth, h - top);
        }
    }
}

void CreatePanel::EnergyBars::mouseDown(const juce::MouseEvent& e) { setFrom(e.getPosition()); }

void CreatePanel::EnergyBars::mouseDrag(const juce::MouseEvent& e) { setFrom(e.getPosition()); }

void CreatePanel::EnergyBars::setFrom(juce::Point<int> at)
{
    if (! enabled || ! onLevel)
        return;
    const int h = getHeight();
    const int column = juce::jlimit(0, kSections - 1, at.x / kPitch);
    const int above = h - at.y;
    const int level = above <= 2 ? 0 : juce::jlimit(0, 5, (above * 5 - 5) / juce::jmax(h, 1) + 1);
    if (level == values[(size_t) column])
        return;
    values[(size_t) column] = level;
    onLevel(column, level);
    repaint();
}
} // namespace corvel::ui
