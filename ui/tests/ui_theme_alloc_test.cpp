#include "AllocationCounter.h"
#include "TempAppData.h"

#include "corvel/ui/widgets/Theme.h"

#include <gtest/gtest.h>

namespace
{
// Paint routines call these on every frame.
TEST(ThemeAllocations, AdaptAndTheFontHelpersAllocateNothingAfterFirstUse)
{
    corvel::test::TempAppData appData;
    const juce::Colour probes[]
        = { juce::Colour(0xff08070c), juce::Colour(0x80ffffff), juce::Colour(0xff123456), juce::Colour(0x00d9d5e4) };
    for (const auto mode : { theme::kDark, theme::kLight })
    {
        theme::setMode(mode);
        for (const auto c : probes)
            theme::adapt(c);
        theme::monoFont(8.5f, juce::Font::bold);
        theme::uiFont(15.0f, juce::Font::bold);

        corvel::test::CountAllocations counter;
        juce::uint32 sum = 0;
        for (int round = 0; round < 100; ++round)
        {
            for (const auto c : probes)
                sum += theme::adapt(c).getARGB();
            sum += static_cast<juce::uint32>(theme::monoFont(8.6f, juce::Font::bold).getHeight());
            sum += static_cast<juce::uint32>(theme::uiFont(15.0f, juce::Font::bold).getHeight());
            sum += theme::stronger(juce::Colour(0xff808080), 0.3f).getARGB();
        }
        EXPECT_EQ(counter.allocations(), 0) << theme::modeWord(mode);
        EXPECT_NE(sum, 0u);
    }
    theme::setMode(theme::kDark);
}
} // namespace
