#include "corvel/ui/widgets/Pill.h"

#include "corvel/ui/widgets/Icons.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

#include <cmath>

namespace corvel::ui
{
Pill::Pill(juce::String text, juce::Colour c) : colour(c), caption(std::move(text))
{
    setRepaintsOnMouseActivity(true);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void Pill::setText(juce::String text)
{
    if (text == caption)
        return;
    caption = std::move(text);
    repaint();
}

void Pill::setLit(bool shouldBeLit)
{
    if (shouldBeLit == lit)
        return;
    lit = shouldBeLit;
    repaint();
}

void Pill::setFontSize(float size)
{
    if (nearlyEqual(size, fontSize))
        return;
    fontSize = size;
    repaint();
}

void Pill::enablementChanged() { repaint(); }

void Pill::paint(juce::Graphics& g)
{
    const FadedScope faded(g, fadedLook(*this, ! enabled));
    const auto& p = theme::colours();
    const auto c = theme::adapt(colour);
    const auto bounds = getLocalBounds();
    const bool hovered = isMouseOver();

    if (lit)
        theme::litBox(g, bounds, c, 0.0f);
    else if (outlined)
    {
        theme::fillBox(g, bounds, hovered ? p.raisedHover : p.raised, 0.0f);
        theme::outlineInside(g, bounds, theme::withAlphaByte(c, 0x8C));
    }
    else
    {
        theme::idleBox(g, bounds, 0.0f);
        if (hovered)
        {
            theme::fillBox(g, bounds, p.raisedHover, 0.0f);
            theme::outlineInside(g, bounds, p.lineStrong);
        }
    }

    const auto ink = (lit || outlined) ? c : (hovered ? p.text : p.textDim);
    juce::Rectangle<int> content;
    if (glyph == 1)
        content = drawKeysIcon(g, bounds, ink).expanded(2);
    else
    {
        const auto& font = theme::monoFont(juce::jmin(getHeight() * 0.5f, fontSize), juce::Font::bold);
        g.setColour(ink);
        g.setFont(font);
        g.drawText(caption, bounds, juce::Justification::centred, true);
        if (caption.isEmpty())
            content = bounds.reduced(2);
        else
            content = juce::Rectangle<int>(static_cast<int>(std::ceil(font.getStringWidthFloat(caption))) + 4,
                                           static_cast<int>(std::ceil(font.getHeight())) + 2)
                          .withCentre(bounds.getCentre());
    }

    if (struck)
    {
        const auto box = content.getIntersection(bounds.reduced(2)).toFloat();
        g.setColour(theme::withAlphaByte(p.text, 0xCC));
        g.drawLine(box.getX(), box.getY(), box.getRight(), box.getBottom(), 1.5f);
    }
}

void Pill::mouseUp(const juce::MouseEvent& e)
{
    if (! enabled || ! releasedInside(*this, e))
        return;
    if (onDoubleClick && e.getNumberOfClicks() >= 2)
        onDoubleClick();
    else if (onClick)
        onClick();
}
} // namespace corvel::ui
