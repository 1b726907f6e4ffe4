#include "corvel/ui/widgets/Fader.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

#include <cmath>

namespace corvel::ui
{
Fader::Fader(juce::Colour c) : colour(c) { setRepaintsOnMouseActivity(true); }

void Fader::setValue(float v, bool notify)
{
    if (! storeValue(value, v, 0.0f, 1.0f))
        return;
    if (notify && onChange)
        onChange(value);
    repaint();
}

void Fader::setFromPointer(float y) { setValue(1.0f - y / static_cast<float>(juce::jmax(getHeight(), 1)), true); }

void Fader::mouseDown(const juce::MouseEvent& e) { setFromPointer(e.position.y); }

void Fader::mouseDrag(const juce::MouseEvent& e) { setFromPointer(e.position.y); }

void Fader::setMeter(float newLevel)
{
    if (std::isnan(newLevel))
        newLevel = 0.0f;
    const float oldLevel = level, oldPeak = peak;
    level = newLevel;
    if (level >= peak)
    {
        peak = level;
        peakFall = 0.0f;
    }
    else
    {
        peakFall += 0.012f;
        peak = juce::jmax(peak - peakFall, level);
    }
    // The meter has its own well beside the rail: a moving level leaves the thumb as it was.
    if (std::abs(level - oldLevel) > 0.002f || std::abs(peak - oldPeak) > 0.002f)
        repaint(meterWell());
}

juce::Rectangle<int> Fader::meterWell() const { return { kWellX, 0, kWellWidth, getHeight() }; }

void Fader::enablementChanged() { repaint(); }

void Fader::paint(juce::Graphics& g)
{
    const FadedScope faded(g, fadedLook(*this));
    const auto& p = theme::colours();
    const float h = static_cast<float>(getHeight());
    const float valueY = h - h * value;

    g.setColour(p.window);
    g.fillRect(3.0f, 0.0f, 8.0f, h);
    if (h - valueY > 1.0f)
    {
        g.setColour(theme::adapt(colour).withMultipliedBrightness(0.51f));
        g.fillRect(3.0f, valueY, 8.0f, h - valueY);
    }

    const juce::Rectangle<float> thumb(0.0f, valueY - 4.5f, 14.0f, 9.0f);
    g.setColour(isMouseOverOrDragging() ? p.contrast : p.text);
    g.fillRect(thumb);
    g.setColour(theme::withAlphaByte(p.backdrop, 0x59));
    g.drawRect(thumb, 1.0f);

    const auto well = meterWell().toFloat();
    g.setColour(p.window);
    g.fillRect(well);
    g.setColour(p.line);
    g.drawRect(well, 1.0f);

    const float m = juce::jlimit(0.0f, 1.0f, level);
    if (h * m > 0.5f)
    {
        g.setColour(m > 0.85f ? p.red : m > 0.7f ? p.amber : p.green);
        g.fillRect(well.getX(), h - h * m, well.getWidth(), h * m);
    }
    if (peak > 0.01f)
    {
        g.setColour(peak > 0.85f ? p.red : theme::withAlphaByte(p.text, 0xB2));
        g.fillRect(well.getX(), h - h * juce::jlimit(0.0f, 1.0f, peak), well.getWidth(), 1.5f);
    }
}
} // namespace corvel::ui
