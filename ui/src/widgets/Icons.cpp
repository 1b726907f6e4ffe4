#include "corvel/ui/widgets/Icons.h"

#include "corvel/ui/widgets/Theme.h"

#include <cmath>

namespace corvel::ui
{
void drawGearIcon(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c)
{
    const float radius = juce::jmin(r.getWidth(), r.getHeight()) * 0.5f;
    const auto centre = r.getCentre();
    juce::Path teeth;
    for (int k = 0; k < 8; ++k)
    {
        juce::Path tooth;
        tooth.addRoundedRectangle(-0.2f * radius, -radius, 0.4f * radius, 0.5f * radius, 0.06f * radius);
        tooth.applyTransform(
            juce::AffineTransform::rotation(k * juce::MathConstants<float>::pi / 4.0f).translated(centre.x, centre.y));
        teeth.addPath(tooth);
    }
    g.setColour(c);
    g.fillPath(teeth);
    g.drawEllipse(juce::Rectangle<float>(radius, radius).withCentre(centre), 0.34f * radius);
}

void drawSquareIcon(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c)
{
    const float side = juce::jmin(r.getWidth(), r.getHeight());
    g.setColour(c);
    g.fillRect(juce::Rectangle<float>(side, side).withCentre(r.getCentre()));
}

void drawNoteIcon(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c)
{
    const float H = std::floor(0.9f * juce::jmin(1.5f * r.getWidth(), r.getHeight()));
    const float W = std::floor(2.0f * H / 3.0f);
    const float L = std::floor(r.getX() + r.getWidth() / 2.0f - W / 2.0f);
    const float T = std::floor(r.getY() + r.getHeight() / 2.0f - H / 2.0f);
    const float s = juce::jmax(std::floor(W / 6.0f), 2.0f);
    const float hw = std::round(0.58f * W), hh = std::round(0.42f * W);

    const float cx = L + hw / 2.0f + 0.5f, cy = T + H - hh / 2.0f - 0.5f;
    g.setColour(c);
    juce::Path head;
    head.addEllipse(cx - hw / 2.0f, cy - hh / 2.0f, hw, hh);
    head.applyTransform(juce::AffineTransform::rotation(-0.35f, cx, cy));
    g.fillPath(head);

    const float E = std::floor(cx + hw / 2.0f);
    g.fillRect(juce::Rectangle<float>(E - s, T, s, juce::jmax(0.0f, cy - T)));

    juce::Path flag;
    flag.startNewSubPath(E - s / 2.0f, T + s / 2.0f);
    flag.cubicTo(E + 1.0f, T + 0.18f * H, L + W, T + 0.24f * H, L + W - 0.75f * s, T + H / 2.0f);
    g.strokePath(flag, juce::PathStrokeType(s, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Rectangle<int> drawKeysIcon(juce::Graphics& g, juce::Rectangle<int> box, juce::Colour c)
{
    const int left = box.getX() + (box.getWidth() - 27) / 2;
    const int d = juce::jmin(box.getHeight() - 6, 11);
    const int top = box.getY() + (box.getHeight() - d) / 2;
    g.setColour(c);
    for (int k = 0; k < 7; ++k)
        g.fillRect(left + 4 * k, top, 3, d);
    g.setColour(theme::colours().field);
    for (const int x : { 2, 6, 14, 18, 22 })
        g.fillRect(left + x, top, 2, d * 6 / 10);
    return { left, top, 27, d };
}

void drawWaveBarsIcon(juce::Graphics& g, juce::Rectangle<int> box, juce::Colour c)
{
    const int w = box.getWidth(), h = box.getHeight();
    const int pitch = juce::jmax(w / 7, 2);
    const int bar = juce::jmax(pitch / 2, 1);
    const int left = (w - (6 * pitch + bar)) / 2 + box.getX();
    const int tenths[] = { 3, 7, 10, 6, 9, 4, 2 };
    const int middle = box.getY() + h / 2;
    g.setColour(c);
    for (int k = 0; k < 7; ++k)
    {
        const int height = juce::jmax(h * tenths[k] / 10, 1);
        g.fillRect(left + k * pitch, middle - height / 2, bar, height);
    }
}

void drawRollIcon(juce::Graphics& g, juce::Rectangle<int> box, juce::Colour c)
{
    const int x = box.getX(), y = box.getY(), w = box.getWidth(), h = box.getHeight();
    const int stubWidth = juce::jmax(static_cast<int>(0.14f * w), 2);
    const int stubHeight = juce::jmax(h / 4, 1);
    g.setColour(c);
    g.fillRect(x, y, stubWidth, stubHeight);
    g.fillRect(x, y + h / 2, stubWidth, stubHeight);

    const int x0 = x + stubWidth + 2;
    const int span = juce::jmax(w + x - x0, 3);
    const int m = juce::jmax(static_cast<int>(0.22f * h), 2);
    const int n = juce::jmax(static_cast<int>(0.45f * span), 3);
    const int levels[] = { 1, 2, 0 };
    for (int i = 0; i < 3; ++i)
        g.fillRect(x0 + i * (span - n) / 2, y + h - m - levels[i] * (h - m) / 2, n, m);
}
} // namespace corvel::ui
