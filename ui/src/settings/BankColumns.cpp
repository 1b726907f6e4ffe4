#include "corvel/ui/settings/BankColumns.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui
{
void BankColumns::layOut(juce::Rectangle<int> area)
{
    columnWidth = (area.getWidth() - 32) / 3;
    for (int column = 0; column < 3; ++column)
    {
        auto col = juce::Rectangle<int>(area.getX() + column * (columnWidth + 16), area.getY(), columnWidth,
                                        area.getHeight());
        labels[(size_t) column] = col.removeFromTop(10);
        col.removeFromTop(6);
        for (int i = 0; i < 8; ++i)
        {
            const auto p = (size_t) (column * 8 + i);
            auto line = col.removeFromTop(26);
            col.removeFromTop(4);
            numberBoxes[p] = line.removeFromLeft(22).withSizeKeepingCentre(22, 18);
            line.removeFromLeft(6);
            rows[p] = line;
        }
    }
}

void BankColumns::paint(juce::Graphics& g, const std::array<bool, kPlayers>& routed) const
{
    const auto& p = theme::colours();
    const char* const names[3] = { "BANK A · 1-8", "BANK B · 9-16", "BANK C · 17-24" };
    for (size_t column = 0; column < 3; ++column)
        theme::drawLabel(g, juce::String::fromUTF8(names[column]), labels[column], p.textFaint,
                         juce::Justification::centredLeft);
    g.setFont(theme::monoFont(10.0f, juce::Font::bold));
    for (size_t i = 0; i < (size_t) kPlayers; ++i)
    {
        const auto colour = p.players[i % 8];
        g.setColour(routed[i] ? colour : theme::withAlphaByte(colour, 0x4c));
        g.fillRect(numberBoxes[i]);
        g.setColour(routed[i] ? p.onAccent : p.textFaint);
        g.drawText(juce::String((int) i + 1), numberBoxes[i], juce::Justification::centred, false);
    }
}
} // namespace corvel::ui
