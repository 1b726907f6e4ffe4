#include "corvel/ui/strip/ViewSwitch.h"

#include "corvel/ui/widgets/Icons.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

namespace corvel::ui
{
ViewSwitch::ViewSwitch() { setRepaintsOnMouseActivity(true); }

juce::Rectangle<int> ViewSwitch::leftHalf() const
{
    const int w = getWidth();
    return { 0, 0, juce::jmin(w, (w - 1) / 2), getHeight() };
}

juce::Rectangle<int> ViewSwitch::rightHalf() const
{
    const int w = getWidth();
    const int c = juce::jmin(w, (w - 1) / 2);
    const int gap = juce::jmin(w - c, 1);
    return { c + gap, 0, w - c - gap, getHeight() };
}

void ViewSwitch::enablementChanged() { repaint(); }

void ViewSwitch::paint(juce::Graphics& g)
{
    const FadedScope faded(g, fadedLook(*this));
    const auto& p = theme::colours();
    const auto c = theme::adapt(colour);
    g.fillAll(p.divider);

    const int activeSide = (showsRoll && rollAvailable) ? 1 : 0;
    for (int side = 0; side < 2; ++side)
    {
        const auto half = side == 0 ? leftHalf() : rightHalf();
        juce::Colour fill, ink;
        if (side == 1 && ! rollAvailable)
        {
            fill = p.field;
            ink = p.textDim.withMultipliedAlpha(theme::kFadedOpacity);
        }
        else if (side == activeSide)
        {
            fill = c;
            ink = p.onAccent;
        }
        else if (side == hoverSide)
        {
            fill = p.raised;
            ink = p.text;
        }
        else
        {
            fill = p.field;
            ink = p.textDim;
        }
        theme::fillBox(g, half, fill, 0.0f);
        const auto icon = juce::Rectangle<int>(juce::jmin(half.getWidth() - 2, 18), juce::jmin(getHeight() - 2, 12))
                              .withCentre(half.getCentre());
        if (side == 0)
            drawWaveBarsIcon(g, icon, ink);
        else
            drawRollIcon(g, icon, ink);
    }
}

void ViewSwitch::hoverAt(float x)
{
    const int side = ! rollAvailable ? -1 : (x >= static_cast<float>((getWidth() - 1) / 2) ? 1 : 0);
    if (side != hoverSide)
    {
        hoverSide = side;
        repaint();
    }
    const int current = showsRoll ? 1 : 0;
    setMouseCursor(hoverSide != -1 && hoverSide != current ? juce::MouseCursor::PointingHandCursor
                                                           : juce::MouseCursor::NormalCursor);
}

void ViewSwitch::mouseEnter(const juce::MouseEvent& e) { hoverAt(e.position.x); }

void ViewSwitch::mouseMove(const juce::MouseEvent& e) { hoverAt(e.position.x); }

void ViewSwitch::mouseExit(const juce::MouseEvent&)
{
    hoverSide = -1;
    repaint();
    setMouseCursor(juce::MouseCursor::NormalCursor);
}

void ViewSwitch::mouseUp(const juce::MouseEvent& e)
{
    if (! rollAvailable || ! releasedInside(*this, e))
        return;
    const bool roll = e.getEventRelativeTo(this).position.x >= static_cast<float>((getWidth() - 1) / 2);
    if (roll != showsRoll && onSwitch)
        onSwitch(roll);
}
} // namespace corvel::ui
