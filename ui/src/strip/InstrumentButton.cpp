#include "corvel/ui/strip/InstrumentButton.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

namespace corvel::ui
{
namespace
{
constexpr float kFullHeight = 15.0f, kSmallestHeight = 10.0f;

const juce::Font& labelFont(float height) { return theme::uiFont(height, juce::Font::bold); }

bool fits(const juce::String& text, float height, int width)
{
    return labelFont(height).getStringWidthFloat(text) <= static_cast<float>(width);
}

/** The name's heads that end where a word ends ("Keys/piano" and "Keys" of "Keys/piano - mono"),
    longest first. */
juce::StringArray wordHeads(const juce::String& name)
{
    juce::StringArray heads;
    for (int at = name.length() - 1; at > 0; --at)
        if (juce::CharacterFunctions::isLetterOrDigit(name[at - 1])
            && ! juce::CharacterFunctions::isLetterOrDigit(name[at]))
            heads.add(name.substring(0, at));
    return heads;
}
} // namespace

InstrumentButton::InstrumentButton()
{
    setRepaintsOnMouseActivity(true);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

int InstrumentButton::textWidth() const
{
    const int room = getWidth() < 15 ? 0 : getWidth() - 14;
    return juce::jmax(0, room - juce::jmin(room, 9) - 5);
}

InstrumentButton::Label InstrumentButton::shownLabel() const
{
    // Never a word cut in two: the whole name, the short name, the whole name smaller, then the
    // most whole words that fit; the tooltip has the whole name.
    const int width = textWidth();
    if (fits(name, kFullHeight, width))
        return { name, kFullHeight };
    if (shortName.isNotEmpty() && fits(shortName, kFullHeight, width))
        return { shortName, kFullHeight };
    juce::StringArray candidates{ name };
    candidates.addArray(wordHeads(name));
    if (shortName.isNotEmpty())
        candidates.add(shortName);
    for (const auto& text : candidates)
        for (float height = kFullHeight; height >= kSmallestHeight; height -= 1.0f)
            if (fits(text, height, width))
                return { text, height };
    return { candidates[candidates.size() - 1], kSmallestHeight }; // narrower than any word
}

juce::String InstrumentButton::shownText() const { return shownLabel().text; }

void InstrumentButton::enablementChanged() { repaint(); }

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

    g.setColour(ink);
    const auto label = shownLabel();
    g.setFont(labelFont(label.height));
    g.drawText(label.text, juce::Rectangle<int>(7, 0, textWidth(), h), juce::Justification::centredLeft, true);
    theme::drawChevron(g, { chevronWidth / 2 + (room - chevronWidth) + 3, h / 2 - 2, 9, 5 }, ink, true);
}

void InstrumentButton::mouseUp(const juce::MouseEvent& e)
{
    if (onClick && releasedInside(*this, e))
        onClick();
}
} // namespace corvel::ui
