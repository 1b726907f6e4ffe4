#include "corvel/ui/ai/StylePicker.h"
#include "corvel/ui/widgets/Theme.h"

#include "support/WidgetTesting.h"

#include <gtest/gtest.h>

namespace
{
using namespace corvel::test;
using corvel::ui::StylePicker;

void clickRow(StylePicker& picker, int row) { picker.listBoxItemClicked(row, mouseAt(picker, {}, {})); }

TEST(StylePicker, RowsAreTheWordsUnderFourHeadings)
{
    StylePicker picker;
    EXPECT_EQ(picker.getNumRows(), 142);
    for (int heading : { 0, 60, 86, 125 })
        EXPECT_EQ(StylePicker::wordAtRow(heading), "") << heading;
    const std::pair<int, const char*> words[]
        = { { 1, "dark" },     { 59, "sharp" },  { 61, "distorted" }, { 87, "piano" },
            { 126, "female" }, { 141, "ghost" }, { 142, "" },         { -1, "" } };
    for (const auto& [row, word] : words)
        EXPECT_EQ(StylePicker::wordAtRow(row), word) << row;
}

TEST(StylePicker, FiveWordsAtMostUnlessUnlimited)
{
    StylePicker picker;
    std::vector<juce::String> messages;
    picker.onChange = [&](const juce::String& m) { messages.push_back(m); };
    for (int row : { 1, 2, 3, 4, 5 })
        clickRow(picker, row);
    clickRow(picker, 6);
    EXPECT_EQ(picker.selected.size(), 5u);
    EXPECT_EQ(messages.back(), "up to 5 style words");
    clickRow(picker, 2); // "bright" goes, the others keep their order
    EXPECT_EQ(messages.back(), "");
    EXPECT_EQ(picker.selected, (std::vector<std::string>{ "dark", "warm", "cold", "hard" }));
    const auto heardBefore = messages.size();
    clickRow(picker, 60);
    EXPECT_EQ(messages.size(), heardBefore) << "a heading is no word";

    picker.setSelected({ "a", "b", "c", "d", "e", "f", "g" });
    EXPECT_EQ(picker.selected.size(), 7u);
    picker.toggle("dark");
    EXPECT_EQ(messages.back(), "up to 5 style words");
    picker.toggle("c");
    EXPECT_EQ(picker.selected.size(), 6u);

    picker.maxWords = 0;
    picker.setSelected({});
    for (int row = 1; row < 40; ++row)
        clickRow(picker, row);
    EXPECT_EQ(picker.selected.size(), 39u);
}

TEST(StylePicker, AChosenRowIsTintedWithAFilledSquare)
{
    theme::setMode(theme::kDark);
    StylePicker picker;
    picker.setSize(200, 120);
    picker.setVisible(true);
    picker.setSelected({ "bright" });
    // A real click on the list's row, as the musician makes it.
    picker.setSelected({});
    auto* row2 = picker.getComponentAt(40, 45);
    ASSERT_NE(row2, nullptr);
    clickAt(*row2, { 40.0f, 9.0f });
    ASSERT_EQ(picker.selected, std::vector<std::string>{ "bright" });
    const auto image = paintOnWindow(picker);
    savePng(image, "style_picker");
    const auto& c = theme::colours();
    // Row 2 ("bright") spans y 36..53 inside the list's 1-pixel outline.
    expectPixel(image, 120, 44, blend(c.field, alpha(c.blue, 0x2E)), "tinted row");
    expectPixel(image, 12, 36 + 9, c.blue, "filled square");
    expectPixel(image, 120, 26, c.field, "unchosen row");
    expectPixel(image, 9, 18 + 9, c.textDim, "open box's outline");
    expectPixel(image, 12, 18 + 9, c.field, "open box's inside");
}

TEST(StylePicker, AnOpenBoxStandsOutFromTheListInBothModes)
{
    for (const auto mode : { theme::kDark, theme::kLight })
    {
        ModeScope scope(mode);
        StylePicker picker;
        picker.setSize(200, 120);
        picker.setVisible(true);
        const auto image = paintOnWindow(picker);
        savePng(image, juce::String("style_picker_open_") + theme::modeWord(mode));
        // Row 1 ("dark"): the box's left edge against the list beside it.
        const double ratio = contrastRatio(image.getPixelAt(9, 18 + 9), image.getPixelAt(6, 18 + 9));
        EXPECT_GE(ratio, 4.5) << theme::modeWord(mode);
    }
}
} // namespace
