// One player's line on the RENDER page.

#include "corvel/ui/settings/RenderPage.h"
#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui
{
namespace
{
constexpr int kCopyWidth = 56, kRenderWidth = 68, kPillGap = 6, kInfoWidth = 84, kBoxWidth = 26, kNameX = 34;
} // namespace

RenderPage::Row::Row(int i)
    : index(i), renderPill("RENDER", theme::colours().green), copyPill("COPY", theme::colours().blue)
{
    addAndMakeVisible(renderPill);
    addAndMakeVisible(copyPill);
}

void RenderPage::Row::resized()
{
    const int h = juce::jmax(0, getHeight() - 6);
    copyPill.setBounds(getWidth() - kCopyWidth, 3, kCopyWidth, h);
    renderPill.setBounds(copyPill.getX() - kPillGap - kRenderWidth, 3, kRenderWidth, h);
}

void RenderPage::Row::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    const int y = 2, h = juce::jmax(0, getHeight() - 4);
    const juce::Rectangle<int> box(0, y, kBoxWidth, h);
    const auto colour = p.players[index % 8];
    if (loaded)
        theme::litBox(g, box, colour, 0.0f);
    else
        theme::idleBox(g, box, 0.0f);
    g.setColour(loaded ? theme::stronger(colour, 0.4f) : p.textFaint);
    g.setFont(theme::monoFont(9.0f, juce::Font::bold));
    g.drawText(playerNumberText(index), box, juce::Justification::centred, true);

    const int infoRight = renderPill.getX();
    const juce::Rectangle<int> infoArea(infoRight - kInfoWidth, y, kInfoWidth, h);
    g.setColour(p.textFaint);
    g.setFont(theme::monoFont(9.0f, juce::Font::plain));
    g.drawText(info, infoArea.withTrimmedRight(6), juce::Justification::centredRight, true);

    const juce::Rectangle<int> nameArea(kNameX, y, juce::jmax(0, infoArea.getX() - kNameX), h);
    g.setColour(loaded ? p.text : p.textFaint);
    g.setFont(theme::monoFont(10.0f, juce::Font::plain));
    g.drawText(loaded ? name : juce::String("empty"), nameArea, juce::Justification::centredLeft, true);
}
} // namespace corvel::ui
