#include "corvel/ui/strip/InstrumentMenu.h"

#include <gtest/gtest.h>

namespace
{
using corvel::ui::instrumentLabel;

TEST(InstrumentMenu, LabelsNameTheInstrumentWithItsVoicing)
{
    const std::tuple<int, const char*, const char*> cases[] = {
        { 0, "", "Kick" },
        { 12, "", "Keys/piano - mono" },
        { 13, "", "Chords - poly" },
        { 10, "", "808" },
        { 12, "rhodes", "rhodes - mono" },
        { 11, "reese", "reese" },
        { 18, "", "" },
        { -1, "mine", "" },
    };
    for (const auto& [instrument, name, label] : cases)
        EXPECT_EQ(instrumentLabel(instrument, name), juce::String(label)) << instrument;
}

TEST(InstrumentMenu, ItemsGiveFamiliesInstrumentsAndTheMusiciansOwn)
{
    corvel::library::UserVocab vocab;
    vocab.instruments.push_back({ "rhodes", 12, {} });
    auto items = corvel::ui::buildInstrumentMenu(5, 12, "rhodes", corvel::ui::MenuTop::keepOrRandom, &vocab);
    using Result = std::tuple<int, int, std::string>;
    ASSERT_GE(items.results.size(), 2u + 8u + 18u + 1u);
    EXPECT_EQ(items.results[0], Result(-1, -1, ""));
    EXPECT_EQ(items.results[1], Result(-2, -2, ""));
    EXPECT_EQ(items.results[2], Result(0, -1, "")); // "All Drums-Bass"
    EXPECT_EQ(items.results[3], Result(0, 0, ""));
    const auto own = std::find(items.results.begin(), items.results.end(), Result(5, 12, "rhodes"));
    ASSERT_NE(own, items.results.end());
    EXPECT_EQ(*(own - 1), Result(5, 12, "")); // right under its instrument

    juce::PopupMenu::MenuItemIterator it(items.menu);
    int ticked = 0;
    while (it.next())
        if (it.getItem().isTicked)
        {
            ++ticked;
            EXPECT_EQ(it.getItem().itemID - 1, (int) std::distance(items.results.begin(), own));
        }
    EXPECT_EQ(ticked, 1);
    EXPECT_EQ(corvel::ui::buildInstrumentMenu(0, 0, "", corvel::ui::MenuTop::none, nullptr).results.size(), 26u);
}
} // namespace
