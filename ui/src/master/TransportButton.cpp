#include "corvel/ui/master/TransportButton.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

namespace corvel::ui
{
TransportButton::TransportButton()
{
    setRepaintsOnMouseActivity(true);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void TransportButton::enablementChanged() { repaint(); }

void TransportButton::paint(juce::Graphics& g)
{
    const FadedScope faded(g, fadedLook(*this, dimmed));
    const auto& p = theme::colours();
    const bool hovered = isMouseOver();
    const auto base = playing ? p.amber : p.green;
    const auto box = getLocalBounds().reduced(1);

    if (playing)
        theme::fillBox(g, box, theme::withAlphaFraction(base, hovered ? 0.3f : 0.15f), 0.0f);
    else
        theme::fillBox(g, box, hovered ? theme::stronger(base, 0.15f) : base, 0.0f);
    theme::outlineInside(g, box, base, 2.0f);

    g.setColour(playing ? base : p.onAccent);
    g.setFont(theme::uiFont(playing ? 15.0f : 18.0f, juce::Font::bold));
    g.drawText(juce::String::fromUTF8(playing ? "‖" : "►"), getLocalBounds(), juce::Justification::centred, false);
}

void TransportButton::mouseUp(const juce::MouseEvent& e)
{
    if (onClick && releasedInside(*this, e))
        onClick();
}
} // namespace corvel::ui
