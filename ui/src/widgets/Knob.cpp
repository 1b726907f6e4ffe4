#include "corvel/ui/widgets/Knob.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
constexpr float kPi = juce::MathConstants<float>::pi;
constexpr float kStartAngle = 5.0f * kPi / 4.0f;
constexpr float kSweep = 3.0f * kPi / 2.0f;
} // namespace

Knob::Knob(juce::String text, float min, float max, float defaultV, juce::Colour c)
    : label(std::move(text)), colour(c), labelColour(theme::colours().textFaint), minimum(min), maximum(max),
      defaultValue(defaultV), value(defaultV)
{
    setRepaintsOnMouseActivity(true);
}

void Knob::setValue(float v, bool notify)
{
    if (! storeValue(value, v, minimum, maximum))
        return;
    if (notify && onChange)
        onChange(value);
    repaint();
}

void Knob::mouseDown(const juce::MouseEvent& e)
{
    dragStartValue = value;
    downPosition = e.position;
    if (e.mods.isRightButtonDown())
        setValue(defaultValue, true);
}

void Knob::mouseDrag(const juce::MouseEvent& e)
{
    const float range = maximum - minimum;
    const bool fine = e.mods.isShiftDown();
    float v;
    if (fastDrag)
        v = dragStartValue + range * (downPosition.y - e.position.y) / (fine ? 640.0f : 64.0f);
    else
    {
        const float n = static_cast<float>(juce::roundToInt(e.position.y - e.mouseDownPosition.y));
        v = dragStartValue + range * (-n) / (fine ? 640.0f : 160.0f);
    }
    setValue(v, true);
}

void Knob::mouseDoubleClick(const juce::MouseEvent&) { setValue(defaultValue, true); }

void Knob::enablementChanged() { repaint(); }

void Knob::paint(juce::Graphics& g)
{
    const FadedScope faded(g, fadedLook(*this));
    const auto& p = theme::colours();
    const bool hovered = isMouseOverOrDragging();
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());

    const bool hasLabelRow = label.isNotEmpty() || (reserveValueRow && valueText);
    const float lh = hasLabelRow ? juce::jmin(h, 10.0f) : 0.0f;
    auto knobArea = juce::Rectangle<float>(0.0f, 0.0f, w, h);
    juce::Rectangle<float> labelRow;
    if (hasLabelRow)
        labelRow = labelBelow ? knobArea.removeFromBottom(lh) : knobArea.removeFromTop(lh);

    const float side = juce::jmin(knobArea.getHeight(), w);
    const auto square = juce::Rectangle<float>(side, side).withCentre(knobArea.getCentre());
    const float cx = square.getCentreX(), cy = square.getCentreY();
    const float r = 0.46f * side;
    const float theta = kStartAngle + kSweep * (value - minimum) / juce::jmax(maximum - minimum, 1.0e-9f);

    const bool showValue = hovered && valueText;
    if (hasLabelRow)
    {
        if (! showValue)
        {
            auto ink = theme::adapt(labelColour);
            if (hovered && ink == p.textFaint)
                ink = p.textDim;
            theme::drawLabel(g, label, labelRow.toNearestInt(), ink, juce::Justification::centred);
        }
        else
        {
            g.setColour(p.text);
            g.setFont(theme::monoFont(8.5f, juce::Font::plain));
            g.drawText(valueText(value), labelRow, juce::Justification::centred, true);
        }
    }
    else if (showValue)
    {
        g.setColour(p.text);
        g.setFont(theme::monoFont(8.5f, juce::Font::plain));
        g.drawText(valueText(value), square, juce::Justification::centred, true);
    }

    const juce::PathStrokeType stroke(2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path trackArc;
    trackArc.addCentredArc(cx, cy, r, r, 0.0f, kStartAngle, kStartAngle + kSweep, true);
    g.setColour(p.track);
    g.strokePath(trackArc, stroke);

    if (theta > kStartAngle)
    {
        juce::Path valueArc;
        valueArc.addCentredArc(cx, cy, r, r, 0.0f, kStartAngle, theta, true);
        g.setColour(theme::withAlphaByte(theme::adapt(colour), hovered ? 255 : 217));
        g.strokePath(valueArc, stroke);
    }

    const juce::Point<float> direction(std::sin(theta), -std::cos(theta));
    g.setColour(p.text);
    g.drawLine({ juce::Point<float>(cx, cy) + direction * (0.14f * side),
                 juce::Point<float>(cx, cy) + direction * (0.31f * side) },
               1.6f);
}
} // namespace corvel::ui
