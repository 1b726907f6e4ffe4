#include "WindowBounds.h"

#include "corvel/ui/widgets/WindowFrame.h"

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

namespace
{
using Border = juce::BorderSize<int>;

TEST(WindowBounds, OnceFramedTheFrameFillsTheUserAreaWhereTheMinimumAndTheFrameFit)
{
    const Border openbox(20, 1, 5, 1); // top, left, bottom, right: the title bar and borders
    const struct
    {
        Box area;
        Border frame;
        Box expected;
    } cases[] = {
        { Box(0, 0, 1920, 1080), openbox, Box(1, 20, 1918, 1055) },  // the whole frame on the screen
        { Box(0, 24, 1920, 1056), openbox, Box(1, 44, 1918, 1031) }, // under a panel
        { Box(0, 0, 1280, 720), openbox, Box(1, 20, 1278, 695) },
        { Box(1920, 0, 1280, 720), openbox, Box(1921, 20, 1278, 695) }, // the main display on the right
        { Box(0, 0, 1920, 650), openbox, Box(1, 13, 1918, 640) },       // only the content fits: frame centred
        { Box(0, 0, 1024, 600), openbox, Box(-38, -20, 1100, 640) },    // smaller than the minimum: as before
        { Box(0, 0, 1920, 1080), Border(), Box(0, 0, 1920, 1080) },     // no frame
    };
    for (const auto& c : cases)
        EXPECT_EQ(corvel::framedDisplayBounds(c.area, c.frame), c.expected) << c.area.toString();
}

TEST(WindowBounds, ASecondWindowIsCentredByItsFrameAndShrinksToKeepItInside)
{
    const Border frame(20, 1, 5, 1);
    const juce::Point<int> wanted(900, 660), minimum(760, 540);
    // 902 x 685 of frame centred on 1920 x 1080.
    EXPECT_EQ(corvel::ui::centredFrameBounds(Box(0, 0, 1920, 1080), frame, wanted, minimum), Box(510, 217, 900, 660));
    // 640 high: the content gives up what the frame needs, and the frame fills the height.
    EXPECT_EQ(corvel::ui::centredFrameBounds(Box(0, 0, 1100, 640), frame, wanted, minimum), Box(100, 20, 900, 615));
    // Narrower than the minimum and the frame: the minimum, centred, over the edges.
    EXPECT_EQ(corvel::ui::centredFrameBounds(Box(0, 0, 700, 500), frame, wanted, minimum), Box(-30, -12, 760, 540));
}
} // namespace
