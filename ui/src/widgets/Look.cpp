#include "corvel/ui/widgets/Look.h"

#include "corvel/ui/widgets/Theme.h"

#include <algorithm>

namespace theme
{
namespace
{
// Never freed: a Look destroyed during static teardown still finds the list.
std::vector<Look*>& looks()
{
    static auto* list = new std::vector<Look*>();
    return *list;
}
} // namespace

Look::Look()
{
    applyColours();
    looks().push_back(this);
}

Look::~Look()
{
    auto& list = looks();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Look::applyColours()
{
    const auto& p = theme::colours();
    setColour(juce::PopupMenu::backgroundColourId, p.raised);
    setColour(juce::PopupMenu::textColourId, p.textDim);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, p.accent.withAlpha(static_cast<juce::uint8>(0x59)));
    setColour(juce::PopupMenu::highlightedTextColourId, p.text);
    setColour(juce::PopupMenu::headerTextColourId, p.textFaint);
    setColour(juce::TooltipWindow::backgroundColourId, p.raised);
    setColour(juce::TooltipWindow::textColourId, p.textDim);
    setColour(juce::TooltipWindow::outlineColourId, p.lineStrong);
}

void Look::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    const auto& p = theme::colours();
    g.fillAll(p.raised);
    g.setColour(p.lineStrong);
    g.drawRect(0, 0, width, height, 1);
}

juce::Font Look::getPopupMenuFont()
{
    return monoFont(11.0f, juce::Font::plain);
}

const std::vector<Look*>& Look::liveLooks()
{
    return looks();
}

void Look::recolourLiveLooks()
{
    for (auto* look : looks())
        look->applyColours();
}
} // namespace theme
