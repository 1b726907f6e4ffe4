#include "support/WidgetTesting.h"

#include "corvel/ui/settings/LivePageTimer.h"

#include <gtest/gtest.h>

#include <memory>

using corvel::test::pumpUntil;
using corvel::ui::LivePageTimer;

namespace
{
struct Counts
{
    int refreshes = 0, steps = 0;
};

struct Page : public juce::Component
{
    explicit Page(Counts& c) : counts(c) {}
    Counts& counts;
    LivePageTimer live{ *this, 10, [this] { ++counts.refreshes; }, [this] { ++counts.steps; } };
};

// Long enough for a running 10 ms step to come several times on a loaded machine.
void pumpAWhile()
{
    pumpUntil([] { return false; }, 150);
}
} // namespace

TEST(LivePageTimer, StepsOnlyWhileThePageIsShownEachShowRefreshingFirst)
{
    Counts counts;
    const int &refreshes = counts.refreshes, &steps = counts.steps;
    auto page = std::make_unique<Page>(counts);
    pumpAWhile();
    EXPECT_EQ(refreshes, 0);
    EXPECT_EQ(steps, 0) << "a page never shown has no step";

    page->setVisible(true);
    EXPECT_EQ(refreshes, 1) << "a show refreshes at once";
    EXPECT_EQ(steps, 0);
    ASSERT_TRUE(pumpUntil([&] { return steps >= 2; }));

    page->setVisible(false);
    const int hiddenAt = steps;
    pumpAWhile();
    EXPECT_EQ(steps, hiddenAt) << "a hidden page has no step";

    page->setVisible(true);
    EXPECT_EQ(refreshes, 2);
    ASSERT_TRUE(pumpUntil([&] { return steps > hiddenAt; }));

    page.reset(); // while shown
    const int goneAt = steps;
    pumpAWhile();
    EXPECT_EQ(steps, goneAt) << "a page that went has no step";
}
