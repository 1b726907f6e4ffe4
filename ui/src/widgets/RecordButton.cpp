#include "corvel/ui/widgets/RecordButton.h"

#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

#include <cmath>

namespace corvel::ui
{
RecordButton::RecordButton()
{
    setRepaintsOnMouseActivity(true);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void RecordButton::mouseUp(const juce::MouseEvent& e)
{
    if (releasedInside(*this, e) && onClick)
        onClick();
}

void RecordButton::enablementChanged() { repaint(); }

void RecordButton::paint(juce::Graphics& g)
{
    const FadedScope faded(g, fadedLook(*this));
    const auto& p = theme::colours();
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    const float radius = juce::jmax(0.0f, h - 1.0f) / 2.0f;
    const bool counting = count >= 1;
    const bool solid = recording || counting;
    const auto main = (armed && ! recording) || counting ? p.amber : p.red;

    const juce::Rectangle<float> face(0.5f, 0.5f, w - 1.0f, h - 1.0f);
    const auto fill = [&](juce::Rectangle<float> r) {
        if (radius > 0.0f)
            g.fillRoundedRectangle(r, radius);
        else
            g.fillRect(r);
    };
    g.setColour(solid ? main : p.raised);
    fill(face);
    if (! solid && isMouseOver())
    {
        g.setColour(main.withAlpha(static_cast<juce::uint8>(76)));
        fill(face);
    }

    g.setColour(solid ? main : main.withAlpha(static_cast<juce::uint8>(128)));
    if (radius > 0.0f)
        g.drawRoundedRectangle({ 1.0f, 1.0f, w - 2.0f, h - 2.0f }, radius, 1.0f);
    else
        g.drawRect(face, 1.0f);

    const auto ink = solid ? p.onAccent : main;
    const float m = juce::jmin(w, h);
    g.setColour(ink);
    if (counting)
    {
        g.setFont(theme::monoFont(11.0f, juce::Font::bold));
        g.drawText(juce::String(count), getLocalBounds(), juce::Justification::centred, false);
    }
    else if (recording)
    {
        const float side = juce::jmax(2.0f, std::round(m * 0.28f));
        g.fillRect(juce::Rectangle<float>(side, side).withCentre({ w / 2.0f, h / 2.0f }));
    }
    else
    {
        const float diameter = juce::jmax(2.0f, std::round(m * 0.32f));
        g.fillEllipse(juce::Rectangle<float>(diameter, diameter).withCentre({ w / 2.0f, h / 2.0f }));
    }
}
} // namespace corvel::ui
