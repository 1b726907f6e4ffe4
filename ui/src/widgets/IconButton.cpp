#include "corvel/ui/widgets/IconButton.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

namespace corvel::ui
{
IconButton::IconButton(juce::String glyphText, float height, juce::Colour c)
    : glyph(std::move(glyphText)), textHeight(height), colour(c)
{
    setRepaintsOnMouseActivity(true);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void IconButton::setIcon(Painter painter, float inset)
{
    icon = std::move(painter);
    iconInset = inset;
    repaint();
}

void IconButton::enablementChanged() { repaint(); }

void IconButton::paint(juce::Graphics& g)
{
    const FadedScope faded(g, fadedLook(*this, dimmed));
    const auto& p = theme::colours();
    const auto c = theme::adapt(colour);
    const auto bounds = getLocalBounds();
    const bool hovered = isMouseOver();

    juce::Colour ink;
    if (solid)
    {
        theme::fillBox(g, bounds, (lit || hovered) ? theme::stronger(c, 0.28f) : c, 0.0f);
        ink = p.onAccent;
    }
    else if (lit)
    {
        theme::litBox(g, bounds, c, 0.0f);
        ink = theme::stronger(c, 0.3f);
    }
    else if (tinted)
    {
        theme::fillBox(g, bounds, theme::withAlphaFraction(c, hovered ? 0.26f : 0.14f), 0.0f);
        theme::outlineInside(g, bounds, hovered ? c : theme::withAlphaByte(c, 0x8C));
        ink = hovered ? theme::stronger(c, 0.25f) : c;
    }
    else
    {
        theme::fillBox(g, bounds, p.raised, 0.0f);
        theme::outlineInside(g, bounds, hovered ? p.lineStrong : p.line);
        ink = hovered ? p.text : p.textFaint;
    }

    if (icon)
        icon(g, bounds.toFloat().reduced(iconInset), ink);
    else
    {
        g.setColour(ink);
        g.setFont(theme::uiFont(textHeight, juce::Font::plain));
        g.drawText(glyph, bounds, juce::Justification::centred, true);
    }

    if (badge)
        theme::fillBox(g, { getWidth() - 5, 1, 4, 4 }, ink, 0.0f);
}

void IconButton::mouseUp(const juce::MouseEvent& e)
{
    if (onClick && releasedInside(*this, e))
        onClick();
}
} // namespace corvel::ui
