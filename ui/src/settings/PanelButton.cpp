#include "corvel/ui/settings/PanelButton.h"

#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

namespace corvel::ui
{
PanelButton::PanelButton(juce::String text, bool isPrimary) : primary(isPrimary), caption(std::move(text))
{
    setRepaintsOnMouseActivity(true);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void PanelButton::setText(juce::String text)
{
    caption = std::move(text);
    repaint();
}

void PanelButton::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const bool hovered = isMouseOver();
    if (primary)
        g.fillAll(hovered ? p.accentHover : p.accent);
    else
        g.fillAll(hovered ? p.raisedHover : p.raised);
    g.setColour(primary ? p.onAccent : p.text);
    g.setFont(theme::monoFont(11.0f, juce::Font::bold));
    g.drawText(caption, getLocalBounds(), juce::Justification::centred, true);
}

void PanelButton::mouseUp(const juce::MouseEvent& e)
{
    if (onClick && releasedInside(*this, e))
        onClick();
}
} // namespace corvel::ui
