#include "corvel/ui/widgets/Painters.h"

#include "corvel/ui/widgets/Theme.h"

#include <cmath>

namespace theme
{
juce::Colour withAlphaByte(juce::Colour colour, int alpha)
{
    return colour.withAlpha(static_cast<juce::uint8>(juce::jlimit(0, 255, alpha)));
}

juce::Colour withAlphaFraction(juce::Colour colour, float alpha)
{
    return withAlphaByte(colour, juce::roundToInt(alpha * 255.0f));
}

void strokeBox(juce::Graphics& g, juce::Rectangle<float> r, float radius, float thickness)
{
    if (radius > 0.0f)
    {
        g.drawRoundedRectangle(r, radius, thickness);
        return;
    }
    const auto grown = r.expanded(thickness * 0.5f);
    g.drawRect(grown.withSize(juce::jmax(0.0f, grown.getWidth()), juce::jmax(0.0f, grown.getHeight())), thickness);
}

void outlineInside(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c, float thickness)
{
    g.setColour(c);
    g.drawRect(r.toFloat(), thickness);
}

void litBox(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c, float radius)
{
    fillBox(g, r, withAlphaByte(c, 0x4C), radius);
    g.setColour(withAlphaByte(c, 0xBF));
    if (radius <= 0.0f)
        g.drawRect(r, 1);
    else
        g.drawRoundedRectangle(r.toFloat().reduced(0.5f), radius, 1.0f);
}

void idleBox(juce::Graphics& g, juce::Rectangle<int> r, float radius)
{
    const auto& p = colours();
    fillBox(g, r, p.raised, radius);
    g.setColour(p.line);
    if (radius <= 0.0f)
        g.drawRect(r, 1);
    else
        g.drawRoundedRectangle(r.toFloat().reduced(0.5f), radius, 1.0f);
}

void fillBox(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c, float radius)
{
    g.setColour(c);
    if (radius > 0.0f)
        g.fillRoundedRectangle(r.toFloat(), radius);
    else
        g.fillRect(r);
}

void drawLabel(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, juce::Colour c,
               juce::Justification justification)
{
    g.setColour(c);
    g.setFont(monoFont(8.0f, juce::Font::bold));
    g.drawText(text, r, justification, true);
}

void drawChevron(juce::Graphics& g, juce::Rectangle<int> box, juce::Colour c, bool pointsDown)
{
    const float x = static_cast<float>(box.getX()), y = static_cast<float>(box.getY());
    const float w = static_cast<float>(box.getWidth()), h = static_cast<float>(box.getHeight());
    const float t = juce::jmax(std::floor(0.6f * h) * 0.5f, 1.0f);
    const float half = t * 0.5f;
    const float left = x + half, right = x + w - half;
    const float middle = std::floor((left + right) * 0.5f);
    const float top = y + half, bottom = y + h - half;

    juce::Path path;
    if (pointsDown)
    {
        path.startNewSubPath(left, top);
        path.lineTo(middle, bottom);
        path.lineTo(right, top);
    }
    else
    {
        path.startNewSubPath(left, bottom);
        path.lineTo(middle, top);
        path.lineTo(right, bottom);
    }
    g.setColour(c);
    g.strokePath(path, juce::PathStrokeType(t, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}
} // namespace theme
