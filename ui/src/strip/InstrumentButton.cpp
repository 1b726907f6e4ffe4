#include "corvel/ui/strip/InstrumentButton.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

namespace corvel::ui
{
namespace
{
const juce::Font& labelFont()
{
    return theme::uiFont(15.0f, juce::Font::bold);
}
} // namespace

InstrumentButton::InstrumentButton()
{
    setRepaintsOnMouseActivity(true);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

juce::String InstrumentButton::shownText() const
{
    const float needed = juce::jmax(labelFont().getStringWidthFloat(name) + 28.0f, 56.0f);
    return shortName.isNotEmpty() && static_cast<float>(getWidth()) < needed ? shortName : name;
}

void InstrumentButton::enablementChanged()
{
    repaint();
}

void InstrumentButton::paint(juce::Graphics& g)
{
    const FadedScope faded(g, fadedLook(*this));
    const auto& p = theme::colours();
    const auto c = theme::adapt(colour);
    const bool active = open || isMouseOver();
    const auto bounds = getLocalBounds();
    if (active)
        g.fillAll(c);
    else
    {
        g.fillAll(p.panel);
        theme::outlineInside(g, bounds, c);
    }
    const auto ink = active ? p.onAccent : c;

    const int w = getWidth(), h = getHeight();
    const int room = w < 15 ? 0 : w - 14;
    const int chevronWidth = juce::jmin(room, 9);
    const int textWidth = juce::jmax(0, room - chevronWidth - 5);

    g.setColour(ink);
    g.setFont(labelFont());
    g.drawText(shownText(), juce::Rectangle<int>(7, 0, textWidth, h), juce::Justification::centredLeft, true);
    theme::drawChevron(g, { chevronWidth / 2 + (room - chevronWidth) + 3, h / 2 - 2, 9, 5 }, ink, true);
}

void InstrumentButton::mouseUp(const juce::MouseEvent& e)
{
    if (onClick && releasedInside(*this, e))
        onClick();
}
} // namespace corvel::ui
