#include "corvel/ui/widgets/ViewChip.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

namespace corvel::ui
{
ViewChip::ViewChip(juce::String chipText, juce::Colour c) : text(std::move(chipText)), colour(c)
{
    setRepaintsOnMouseActivity(true);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void ViewChip::enablementChanged() { repaint(); }

void ViewChip::paint(juce::Graphics& g)
{
    const FadedScope faded(g, fadedLook(*this));
    const auto& p = theme::colours();
    const auto c = theme::adapt(colour);
    const auto bounds = getLocalBounds();
    const bool hovered = isMouseOver();
    if (on)
    {
        theme::fillBox(g, bounds, theme::withAlphaByte(c, 0x4A), 0.0f);
        theme::outlineInside(g, bounds, c);
    }
    else
    {
        theme::fillBox(g, bounds, theme::withAlphaFraction(p.backdrop, hovered ? 0.77f : 0.55f), 0.0f);
        theme::outlineInside(g, bounds, hovered ? p.lineStrong : p.line);
    }
    g.setColour((on || hovered) ? p.text : p.textDim);
    g.setFont(theme::monoFont(11.0f, juce::Font::bold));
    g.drawText(text, bounds, juce::Justification::centred, true);
}

void ViewChip::mouseUp(const juce::MouseEvent& e)
{
    if (onClick && releasedInside(*this, e))
        onClick();
}
} // namespace corvel::ui
