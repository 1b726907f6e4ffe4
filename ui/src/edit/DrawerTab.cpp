#include "corvel/ui/edit/DrawerTab.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

#include <cmath>

namespace corvel::ui
{
DrawerTab::DrawerTab()
{
    setRepaintsOnMouseActivity(true);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

DrawerTab::Layout DrawerTab::layout() const
{
    const int w = getWidth();
    const int tw = static_cast<int>(std::ceil(theme::monoFont(8.0f, juce::Font::bold).getStringWidthFloat("EDIT")));
    const int gap = juce::jlimit(1, 4, (w - tw - 8) / 3);
    return { (w - gap - tw - 8) / 2, gap, tw };
}

void DrawerTab::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    juce::Colour fill, ink;
    if (open)
    {
        fill = hover ? theme::stronger(p.blue, 0.15f) : p.blue;
        ink = p.onAccent;
    }
    else
    {
        fill = hover ? p.panelHover : p.panel;
        ink = hover ? p.text : p.textDim;
    }
    g.fillAll(fill);

    const auto [left, gap, tw] = layout();
    const int h = getHeight();
    theme::drawChevron(g, { left, h / 2 - 2, 8, 5 }, ink, downward != open);
    g.setColour(ink);
    g.setFont(theme::monoFont(8.0f, juce::Font::bold));
    g.drawText("EDIT", juce::Rectangle<int>(left + 8 + gap, 0, tw, h), juce::Justification::centred, false);
}

void DrawerTab::mouseEnter(const juce::MouseEvent&)
{
    if (! hover)
    {
        hover = true;
        repaint();
    }
}

void DrawerTab::mouseExit(const juce::MouseEvent&)
{
    if (hover)
    {
        hover = false;
        repaint();
    }
}

void DrawerTab::mouseUp(const juce::MouseEvent& e)
{
    if (onClick && releasedInside(*this, e))
        onClick();
}
} // namespace corvel::ui
