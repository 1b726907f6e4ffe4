#include "corvel/ui/widgets/HFader.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

#include <cmath>

namespace corvel::ui
{
HFader::HFader(juce::String text, juce::Colour c)
    : label(std::move(text)), colour(c), labelColour(theme::colours().text)
{
    setRepaintsOnMouseActivity(true);
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);
}

void HFader::setValue(float v, bool notify)
{
    if (! storeValue(value, v, 0.0f, 1.0f))
        return;
    if (notify && onChange)
        onChange(value);
    repaint();
}

void HFader::setTextHeight(float height)
{
    if (nearlyEqual(height, textHeight))
        return;
    textHeight = height;
    repaint();
}

float HFader::positionAt(float x) const
{
    const float w = static_cast<float>(juce::jmax(getWidth(), 1));
    if (bipolar == 1 && std::abs(x - w / 2.0f) <= 3.0f)
        return 0.5f;
    return juce::jlimit(0.0f, 1.0f, x / w);
}

void HFader::mouseDown(const juce::MouseEvent& e)
{
    if (onDoubleClick && e.getNumberOfClicks() > 1)
        return;
    if (onPress)
        onPress();
    setValue(positionAt(e.position.x), true);
}

void HFader::mouseDrag(const juce::MouseEvent& e)
{
    if (! onDoubleClick || e.getNumberOfClicks() < 2)
        setValue(positionAt(e.position.x), true);
}

void HFader::mouseDoubleClick(const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

void HFader::enablementChanged() { repaint(); }

void HFader::paint(juce::Graphics& g)
{
    const FadedScope faded(g, fadedLook(*this));
    const auto& p = theme::colours();
    const auto c = theme::adapt(colour);
    const bool hovered = isMouseOverOrDragging();
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());

    g.fillAll(p.field);
    const float origin = bipolar == 1 ? w / 2.0f : 0.0f;
    const float at = w * value;
    const float span = std::abs(at - origin);
    if (span > 1.0f)
    {
        g.setColour(theme::withAlphaByte(c, 0x4C));
        g.fillRect(juce::jmin(at, origin), 0.0f, span, h);
    }

    const float shortTick = juce::jmax(0.28f * h, 2.0f);
    if (bipolar == 1)
    {
        const float x = w / 2.0f - 0.5f;
        g.setColour(p.lineStrong);
        if (compact == 1)
        {
            g.fillRect(x, 1.0f, 1.0f, shortTick);
            g.fillRect(x, h - 1.0f - shortTick, 1.0f, shortTick);
        }
        else
            g.fillRect(x, 1.0f, 1.0f, h - 2.0f);
    }

    const bool fillVisible = span > 2.0f && at > 2.5f && at < w - 2.5f;
    if (! fillVisible)
    {
        const float t = compact == 1 ? shortTick : juce::jmax(std::floor((h - textHeight - 2.0f) / 2.0f), 2.0f);
        const float x = juce::jlimit(1.5f, juce::jmax(1.5f, w - 2.5f), at);
        g.setColour(hovered ? theme::withAlphaByte(p.contrast, 0xE6) : theme::withAlphaByte(p.text, 0x80));
        g.fillRect(x, 1.0f, 2.0f, t);
        g.fillRect(x, h - 1.0f - t, 2.0f, t);
    }

    theme::outlineInside(g, getLocalBounds(), hovered ? c : p.line);

    const juce::String shown = valueText ? valueText(value) : juce::String(juce::roundToInt(value * 100.0f)) + "%";
    const auto& font = theme::monoFont(textHeight, juce::Font::bold);
    g.setFont(font);
    if (compact == 1)
    {
        const auto box = juce::Rectangle<float>(4.0f, 0.0f, w < 9.0f ? 0.0f : w - 8.0f, h);
        if (hovered)
        {
            g.setColour(p.text);
            const float needed
                = std::ceil(font.getStringWidthFloat(label)) + std::ceil(font.getStringWidthFloat(shown)) + 6.0f;
            if (box.getWidth() >= needed)
                g.drawText(label, box, juce::Justification::centredLeft, true);
            g.drawText(shown, box, juce::Justification::centredRight, true);
        }
        else
        {
            g.setColour(theme::adapt(labelColour));
            g.drawText(label, box, juce::Justification::centredLeft, true);
        }
        return;
    }

    g.setColour((hovered || value > 0.0f || valueText) ? p.text : p.textDim);
    auto text = shown;
    if (label.isNotEmpty() && w >= font.getStringWidthFloat(label + " " + shown) + 16.0f)
        text = label + " " + shown;
    g.drawText(text, getLocalBounds().toFloat(), juce::Justification::centred, true);
}
} // namespace corvel::ui
