#include "FileBytes.h"
#include "TempAppData.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/ui/widgets/Look.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <limits>
#include <sys/resource.h>

namespace
{
using corvel::test::bytesOf;

TEST(Theme, DisplayFileChoosesTheMode)
{
    const std::pair<const char*, theme::Mode> cases[] = {
        { "DARK", theme::kDark },          { " dark\r\n", theme::kDark }, { "Dark", theme::kDark },
        { "DARK mode", theme::kLight },    { "LIGHT", theme::kLight },    { "", theme::kLight },
        { "DARK\nLIGHT\n", theme::kDark }, // only the first line counts
    };
    for (const auto& [text, expected] : cases)
    {
        corvel::test::TempAppData appData;
        // The opposite mode first; it writes its own word, which the case then replaces.
        theme::setMode(expected == theme::kDark ? theme::kLight : theme::kDark);
        ASSERT_TRUE(appData.appData().getChildFile("display.txt").replaceWithText(text));
        theme::loadMode();
        EXPECT_EQ(theme::mode(), expected) << '"' << text << '"';
        EXPECT_EQ(theme::colours().window,
                  expected == theme::kDark ? theme::darkPalette().window : theme::lightPalette().window);
    }

    corvel::test::TempAppData noFile;
    theme::setMode(theme::kDark);
    noFile.appData().getChildFile("display.txt").deleteFile();
    theme::loadMode();
    EXPECT_EQ(theme::mode(), theme::kLight);
}

TEST(Theme, SwitchingStoresTheWordAndAnyOtherValueIsDark)
{
    corvel::test::TempAppData appData;
    const auto file = appData.appData().getChildFile("display.txt");

    theme::setMode(2);
    EXPECT_EQ(theme::mode(), theme::kDark);
    EXPECT_EQ(bytesOf(file), "DARK");
    EXPECT_EQ(file.getSize(), 4);

    theme::setMode(theme::kLight);
    EXPECT_EQ(bytesOf(file), "LIGHT");
    EXPECT_EQ(theme::colours().text.getARGB(), 0xff14111cu);
    EXPECT_STREQ(theme::modeWord(-1), "DARK");
}

TEST(Theme, AFailedWriteKeepsTheOldFileAndStillSwitches)
{
    corvel::test::TempAppData appData;
    const auto file = appData.appData().getChildFile("display.txt");
    theme::setMode(theme::kLight);
    ASSERT_EQ(bytesOf(file), "LIGHT");

    // A zero file-size limit makes every write fail, for root too.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = old;
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
    theme::setMode(theme::kDark);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(theme::mode(), theme::kDark);
    EXPECT_EQ(theme::colours().window, theme::darkPalette().window);
    EXPECT_EQ(bytesOf(file), "LIGHT");

    // A folder in the file's place cannot be replaced either; the failure is logged.
    ASSERT_TRUE(file.deleteFile());
    ASSERT_TRUE(file.createDirectory());
    theme::setMode(theme::kLight);
    EXPECT_EQ(theme::mode(), theme::kLight);
    EXPECT_TRUE(file.isDirectory());
    EXPECT_TRUE(corvel::diagnostics::readAll().contains("theme: could not write " + file.getFullPathName()));
}

TEST(Theme, AdaptMapsPaletteColoursToTheMode)
{
    struct Case
    {
        theme::Mode mode;
        juce::uint32 in, out;
    };
    const Case cases[] = {
        { theme::kLight, 0xff08070c, 0xffd9d5e4 }, { theme::kDark, 0xffd9d5e4, 0xff08070c },
        { theme::kDark, 0xff08070c, 0xff08070c },  { theme::kLight, 0x8008070c, 0x80d9d5e4 },
        { theme::kLight, 0xff123456, 0xff123456 }, { theme::kDark, 0xff123456, 0xff123456 },
        { theme::kLight, 0xff000000, 0xffb9b2c8 }, { theme::kDark, 0xffffffff, 0xff26232f },
        { theme::kDark, 0x80ffffff, 0x8026232f },  { theme::kLight, 0x0008070c, 0x00d9d5e4 },
        { theme::kDark, 0x00d9d5e4, 0x0008070c },  { theme::kLight, 0x1abab1e2, 0x38403552 },
        { theme::kLight, 0xff8b7cff, 0xff6251e3 }, { theme::kDark, 0xff4522d4, 0xffc9bcff },
    };
    corvel::test::TempAppData appData;
    for (const auto& c : cases)
    {
        theme::setMode(c.mode);
        EXPECT_EQ(theme::adapt(juce::Colour(c.in)).getARGB(), c.out)
            << std::hex << c.in << " in " << theme::modeWord(c.mode);
    }

    // Every member but contrast, backdrop and track maps onto itself across the modes.
    for (int i = 0; i < theme::Palette::kMembers; ++i)
    {
        const auto dark = theme::darkPalette().member(i), light = theme::lightPalette().member(i);
        if (i >= 13 && i <= 15)
            continue;
        theme::setMode(theme::kLight);
        const auto inLight = theme::adapt(dark);
        theme::setMode(theme::kDark);
        const auto inDark = theme::adapt(light);
        EXPECT_EQ(inLight, light) << i;
        EXPECT_EQ(inDark, dark) << i;
        EXPECT_EQ(theme::adapt(dark), dark) << i;
    }
}

TEST(Theme, StrongerMovesAwayFromTheBackground)
{
    corvel::test::TempAppData appData;
    theme::setMode(theme::kDark);
    EXPECT_EQ(theme::stronger(juce::Colour(0xff808080), 1.0f).getARGB(), 0xffbfbfbfu);
    EXPECT_EQ(theme::stronger(juce::Colour(0x40808080), 1.0f).getARGB(), 0x40bfbfbfu);
    theme::setMode(theme::kLight);
    EXPECT_EQ(theme::stronger(juce::Colour(0xff808080), 1.0f).getARGB(), 0xff404040u);
    EXPECT_EQ(theme::stronger(juce::Colour(0xff808080), 0.0f).getARGB(), 0xff808080u);
}

TEST(Theme, FontsAreCachedPerQuarterPixel)
{
    const auto& first = theme::monoFont(8.5f, juce::Font::plain);
    EXPECT_EQ(&theme::monoFont(8.6f, juce::Font::plain), &first);
    EXPECT_FLOAT_EQ(first.getHeight(), 8.5f);
    EXPECT_NE(&theme::monoFont(8.75f, juce::Font::plain), &first);
    EXPECT_NE(&theme::monoFont(8.5f, juce::Font::bold), &first);
    EXPECT_TRUE(theme::monoFont(8.5f, juce::Font::bold).isBold());
    EXPECT_NE(&theme::uiFont(8.5f, juce::Font::plain), &first);
    EXPECT_EQ(first.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
}

TEST(Theme, LiveLooksFollowTheModeAndDestroyedOnesLeaveTheList)
{
    corvel::test::TempAppData appData;
    theme::setMode(theme::kDark);
    theme::Look first;
    auto gone = std::make_unique<theme::Look>();
    const auto* goneAddress = gone.get();
    theme::Look second;
    gone.reset();

    const auto& live = theme::Look::liveLooks();
    EXPECT_EQ(std::count(live.begin(), live.end(), goneAddress), 0);
    EXPECT_EQ(std::count(live.begin(), live.end(), &first), 1);

    theme::setMode(theme::kLight);
    const auto& p = theme::lightPalette();
    const std::pair<int, juce::Colour> ids[] = {
        { juce::PopupMenu::backgroundColourId, p.raised },
        { juce::PopupMenu::textColourId, p.textDim },
        { juce::PopupMenu::highlightedBackgroundColourId, p.accent.withAlpha(static_cast<juce::uint8>(0x59)) },
        { juce::PopupMenu::highlightedTextColourId, p.text },
        { juce::PopupMenu::headerTextColourId, p.textFaint },
        { juce::TooltipWindow::backgroundColourId, p.raised },
        { juce::TooltipWindow::textColourId, p.textDim },
        { juce::TooltipWindow::outlineColourId, p.lineStrong },
    };
    for (auto* look : { &first, &second })
        for (const auto& [id, colour] : ids)
            EXPECT_EQ(look->findColour(id), colour) << std::hex << id;
    EXPECT_EQ(first.getPopupMenuFont().getHeight(), 11.0f);
    theme::setMode(theme::kDark);
}

TEST(Theme, NearlyEqualHoldsForZeroAndNegativeValues)
{
    const float tiny = std::numeric_limits<float>::min();
    const float eps = std::numeric_limits<float>::epsilon();
    const struct
    {
        float a, b;
        bool equal;
    } cases[] = {
        { 0.0f, 0.0f, true },         { 0.0f, -0.0f, true },
        { 0.0f, tiny, true },         { 0.0f, 1.0e-30f, false },
        { 1.0f, 1.0f + eps, true },   { 1.0f, 1.0f + 4 * eps, false },
        { -1.0f, -1.0f - eps, true }, { -1.0f, -1.0f - 4 * eps, false },
        { -120.0f, -120.0f, true },   { -0.5f, 0.5f, false },
        { 100.0f, 100.00001f, true }, { 40.0f, 40.3f, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(corvel::ui::nearlyEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}
} // namespace
