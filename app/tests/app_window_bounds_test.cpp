#include "WindowBounds.h"

#include <gtest/gtest.h>

namespace
{
using Box = juce::Rectangle<int>;

TEST(WindowBounds, TheVariableNeedsTwoPositiveNumbers)
{
    const std::pair<const char*, std::optional<Box>> cases[] = {
        { "1280x720", Box(80, 80, 1280, 720) },
        { "1280x720x3", Box(80, 80, 1280, 720) },
        { " 800x600", Box(80, 80, 800, 600) },
        { "1280", std::nullopt },
        { "x720", std::nullopt },
        { "0x720", std::nullopt },
        { "1280x0", std::nullopt },
        { "-5x720", std::nullopt },
        { "abc", std::nullopt },
        { "", std::nullopt },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(corvel::requestedWindowBounds(text), expected) << '"' << text << '"';
}

TEST(WindowBounds, TheDisplayRuleFillsLargeAreasAndCentresTheMinimumOnSmallOnes)
{
    EXPECT_EQ(corvel::displayWindowBounds(Box(0, 0, 1920, 1040)), Box(0, 0, 1920, 1040));
    EXPECT_EQ(corvel::displayWindowBounds(Box(0, 0, 1024, 600)), Box(-38, -20, 1100, 640));
    EXPECT_EQ(corvel::displayWindowBounds(Box(1920, 40, 1024, 600)), Box(1920 - 38, 40 - 20, 1100, 640));
    // An odd difference is halved toward zero.
    EXPECT_EQ(corvel::displayWindowBounds(Box(0, 0, 1099, 639)), Box(0, 0, 1100, 640));
}

TEST(WindowBounds, TheVariableWinsThenTheDisplayThenTheCurrentSize)
{
    const Box area(0, 24, 1920, 1040);
    EXPECT_EQ(corvel::initialWindowBounds("1280x720", area, {}), Box(80, 80, 1280, 720));
    for (const char* ignored : { "1280", "x720", "0x720", "abc", "" })
        EXPECT_EQ(corvel::initialWindowBounds(ignored, area, {}), area) << ignored;
    EXPECT_EQ(corvel::initialWindowBounds("", std::nullopt, Box(300, 300, 1420, 500)), Box(0, 0, 1420, 640));
}
} // namespace
