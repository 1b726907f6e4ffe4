#include "corvel/ui/master/BuildButton.h"

#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

namespace corvel::ui
{
BuildButton::BuildButton() { setMouseCursor(juce::MouseCursor::PointingHandCursor); }

void BuildButton::setBusy(bool on)
{
    if (on != busy)
    {
        busy = on;
        repaint();
    }
}

void BuildButton::setSettingsOpen(bool on)
{
    if (on != settingsOpen)
    {
        settingsOpen = on;
        repaint();
    }
}

void BuildButton::setSettingsChanged(bool on)
{
    if (on != settingsChanged)
    {
        settingsChanged = on;
        repaint();
    }
}

bool BuildButton::inSettingsZone(float x) const { return x >= static_cast<float>(getWidth() - kSettingsWidth); }

void BuildButton::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const int w = getWidth(), h = getHeight();
    const auto base = busy ? p.accent.withAlpha(static_cast<juce::uint8>(153)) : p.accent;
    const bool over = isMouseOver();
    const bool overSettings = over && inSettingsZone(getMouseXYRelative().toFloat().x);

    const juce::Rectangle<int> createZone(0, 0, juce::jmax(0, w - kSettingsWidth - 1), h);
    const auto settingsZone = getLocalBounds().removeFromRight(juce::jmin(w, kSettingsWidth));

    const auto hover = busy ? p.accentHover.withAlpha(static_cast<juce::uint8>(153)) : p.accentHover;
    g.setColour(over && ! overSettings ? hover : base);
    g.fillRect(createZone);
    g.setColour(settingsOpen || overSettings ? p.accentHover : base);
    g.fillRect(settingsZone);

    g.setColour(p.onAccent);
    g.setFont(theme::monoFont(11.0f, juce::Font::bold));
    g.drawText(busy ? juce::String::fromUTF8("…") : juce::String("CREATE"), createZone, juce::Justification::centred,
               false);
    if (settingsIcon)
    {
        auto box = settingsZone.toFloat().reduced(settingsIconInset);
        box.setSize(juce::jmax(0.0f, box.getWidth()), juce::jmax(0.0f, box.getHeight()));
        settingsIcon(g, box, p.onAccent);
    }
    if (settingsChanged)
        g.fillRect(w - 5, 1, 4, 4);
}

void BuildButton::mouseUp(const juce::MouseEvent& e)
{
    if (! releasedInside(*this, e))
        return;
    if (inSettingsZone(e.getEventRelativeTo(this).position.x))
    {
        if (onSettings)
            onSettings();
    }
    else if (onCreate && ! busy)
        onCreate();
}

void BuildButton::mouseMove(const juce::MouseEvent&) { repaint(); }

void BuildButton::mouseExit(const juce::MouseEvent&) { repaint(); }

juce::String BuildButton::getTooltip()
{
    return inSettingsZone(getMouseXYRelative().toFloat().x) ? settingsTip : createTip;
}
} // namespace corvel::ui
