#include "TempAppData.h"

#include "corvel/ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
TEST(Theme, DisplayFileChoosesTheMode)
{
    const std::pair<const char*, theme::Mode> cases[] = {
        { "LIGHT", theme::Mode::light }, { "LIGHT\r\n", theme::Mode::light }, { " light ", theme::Mode::light },
        { "DARK", theme::Mode::dark },   { "", theme::Mode::dark },           { "LIGHTER", theme::Mode::dark },
        { "LIGHT\nDARK\n", theme::Mode::light }, // only the first line counts
    };
    for (const auto& [text, expected] : cases)
    {
        corvel::test::TempAppData appData;
        ASSERT_TRUE(appData.appData().createDirectory());
        ASSERT_TRUE(appData.appData().getChildFile("display.txt").replaceWithText(text));
        theme::setMode(expected == theme::Mode::dark ? theme::Mode::light : theme::Mode::dark);
        theme::loadMode();
        EXPECT_EQ(theme::mode(), expected) << '"' << text << '"';
    }

    corvel::test::TempAppData noFile;
    theme::setMode(theme::Mode::light);
    theme::loadMode();
    EXPECT_EQ(theme::mode(), theme::Mode::dark);
}

TEST(Theme, StatusColoursFollowTheMode)
{
    theme::setMode(theme::Mode::dark);
    EXPECT_EQ(theme::colours().recording.getARGB(), 0xffed5a6du);
    EXPECT_EQ(theme::colours().ok.getARGB(), 0xff5ae3aeu);
    EXPECT_EQ(theme::colours().warning.getARGB(), 0xfff3ac49u);
    const auto darkBackground = theme::windowBackground();

    theme::setMode(theme::Mode::light);
    EXPECT_NE(theme::colours().recording, juce::Colour(0xffed5a6d));
    EXPECT_GT(theme::windowBackground().getBrightness(), darkBackground.getBrightness());
    theme::setMode(theme::Mode::dark);
}
} // namespace
