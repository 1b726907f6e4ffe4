#include "corvel/ui/ai/StylePicker.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/library/WordTables.h"
#include "corvel/ui/widgets/Theme.h"

#include <algorithm>
#include <iterator>

namespace corvel::ui
{
namespace
{
constexpr int kWordCount = int(std::size(library::kStyleWords));

int positionOf(std::string_view word)
{
    const auto* at = std::find(std::begin(library::kStyleWords), std::end(library::kStyleWords), word);
    return int(at - std::begin(library::kStyleWords));
}

/** The group a row falls in, and whether the row is that group's heading. */
std::pair<int, bool> placeOfRow(int row)
{
    const auto& all = StylePicker::groups();
    int rowOfHeading = 0;
    for (int g = 0; g < int(all.size()); ++g)
    {
        const int end = g + 1 < int(all.size()) ? all[size_t(g + 1)].firstWord : kWordCount;
        const int words = end - all[size_t(g)].firstWord;
        if (row <= rowOfHeading + words)
            return { g, row == rowOfHeading };
        rowOfHeading += words + 1;
    }
    return { -1, false };
}
} // namespace

const std::vector<StylePicker::Group>& StylePicker::groups()
{
    static const std::vector<Group> all{ { "CHARACTER", 0 },
                                         { "PROCESSING", positionOf("distorted") },
                                         { "TIMBRE", positionOf("piano") },
                                         { "VOICE & FEEL", positionOf("female") } };
    return all;
}

StylePicker::StylePicker()
{
    list.setModel(this);
    list.setRowHeight(18);
    const auto& c = theme::colours();
    list.setColour(juce::ListBox::backgroundColourId, c.field);
    list.setColour(juce::ListBox::outlineColourId, c.line);
    list.setOutlineThickness(1);
    addAndMakeVisible(list);
}

void StylePicker::setSelected(std::vector<std::string> words)
{
    selected = std::move(words);
    list.repaint();
}

bool StylePicker::isChosen(const std::string& word) const
{
    return std::find(selected.begin(), selected.end(), word) != selected.end();
}

void StylePicker::toggle(const std::string& word)
{
    juce::String message;
    if (const auto at = std::find(selected.begin(), selected.end(), word); at != selected.end())
        selected.erase(at);
    else if (maxWords <= 0 || int(selected.size()) < maxWords)
        selected.push_back(word);
    else
        message = "up to " + juce::String(maxWords) + " style words";
    list.repaint();
    if (onChange)
        onChange(message);
}

std::string StylePicker::wordAtRow(int row)
{
    if (row < 0)
        return {};
    const auto [group, heading] = placeOfRow(row);
    if (group < 0 || heading)
        return {};
    return std::string(library::kStyleWords[row - group - 1]); // one heading row per group so far
}

void StylePicker::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool)
{
    const auto& c = theme::colours();
    const auto word = wordAtRow(row);
    if (word.empty())
    {
        const auto [group, heading] = placeOfRow(row);
        if (group < 0)
            return;
        g.setFont(theme::monoFont(8.0f, juce::Font::bold));
        g.setColour(c.textFaint);
        g.drawText(groups()[size_t(group)].heading, 8, 0, width - 8, height, juce::Justification::centredLeft, true);
        return;
    }
    const bool chosen = isChosen(word);
    if (chosen)
    {
        g.setColour(c.blue.withAlpha((juce::uint8) 0x2E));
        g.fillRect(0, 0, width, height);
    }
    // An open box is an outline that reads on the list like its word does; a chosen one is filled.
    const juce::Rectangle<int> box(8, height / 2 - 4, 8, 8);
    if (chosen)
    {
        g.setColour(c.blue);
        g.fillRect(box);
    }
    else
    {
        g.setColour(c.textDim);
        g.drawRect(box, 1);
    }
    g.setFont(theme::monoFont(10.0f, juce::Font::plain));
    g.setColour(chosen ? c.text : c.textDim);
    g.drawText(corvel::io::decodeUtf8(word), 24, 0, width - 28, height, juce::Justification::centredLeft, true);
}

void StylePicker::listBoxItemClicked(int row, const juce::MouseEvent&)
{
    if (const auto word = wordAtRow(row); ! word.empty())
        toggle(word);
}

void StylePicker::resized() { list.setBounds(getLocalBounds()); }
} // namespace corvel::ui
