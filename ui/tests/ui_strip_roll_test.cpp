#include "AudioTestEnv.h"
#include "support/WidgetTesting.h"

#include "corvel/ui/strip/StripRoll.h"

#include <gtest/gtest.h>

namespace
{
using corvel::ui::StripRoll;

TEST(StripRoll, ThePlayheadRepaintsOnlyTheColumnsItsLineLeftAndReached)
{
    StripRoll roll(juce::Colour(0xff8b7cff));
    roll.setSize(164, 300); // 160 px inside its 2 px border: 10 px a beat over the 16-beat loop
    roll.setNotes({ { 0.0, 1.0, 0, 0.8f } }, 16.0);
    corvel::test::RepaintCounter repaints(roll);

    roll.setPlayhead(2.0); // the line appears at x 22
    EXPECT_EQ(repaints.count(), 1);
    EXPECT_EQ(repaints.lastArea(), juce::Rectangle<int>(22, 0, 1, 300));
    roll.setPlayhead(2.05); // half a pixel on: nothing to paint
    EXPECT_EQ(repaints.count(), 1);
    roll.setPlayhead(3.0); // the column it left, then the one it reached
    EXPECT_EQ(repaints.count(), 3);
    EXPECT_EQ(repaints.lastArea(), juce::Rectangle<int>(32, 0, 1, 300));
    roll.setPlayhead(17.0); // round the loop to beat 1
    EXPECT_EQ(repaints.count(), 5);
    EXPECT_EQ(repaints.lastArea(), juce::Rectangle<int>(12, 0, 1, 300));
    roll.setPlayhead(-1.0); // a stopped player hides it
    EXPECT_EQ(repaints.count(), 6);
    roll.setPlayhead(-1.0);
    EXPECT_EQ(repaints.count(), 6);
}
} // namespace
