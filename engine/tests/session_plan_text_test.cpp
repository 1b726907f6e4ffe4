#include "corvel/session/PlanText.h"

#include <gtest/gtest.h>
#include <random>

using corvel::PlanStep;
using corvel::SongPlan;
namespace lib = corvel::library;

TEST(PlanText, WritesSingleSpacedStepsWithBarsCut)
{
    EXPECT_EQ(lib::formatPlan({}), "");
    EXPECT_EQ(lib::formatPlan({ { 0, 8, -1, false }, { 3, 200, 3, true }, { 1, 0, -1, true } }),
              "0:8 3:128:3:1 1:1::1");
    EXPECT_EQ(lib::formatPlan({ { 2, 16, 0, false } }), "2:16:0");
}

TEST(PlanText, ReadsOnlyWellFormedSteps)
{
    struct Case
    {
        const char* text;
        SongPlan expected;
    };
    const Case cases[] = {
        { "", {} },
        { " \t\r\n ", {} },
        { "  0:8\t3:4:2\r\n1:16::1  ", { { 0, 8, -1, false }, { 3, 4, 2, false }, { 1, 16, -1, true } } },
        { "5:0", { { 5, 1, -1, false } } },
        { "5:999", { { 5, 128, -1, false } } },
        { "5:8:x", { { 5, 8, -1, false } } },
        { "5:8:1234567890", { { 5, 8, -1, false } } },
        { "5:8:2:yes", { { 5, 8, 2, false } } },
        { "5:8:2:1:7", { { 5, 8, 2, true } } },
        { "5:8:2:1:", { { 5, 8, 2, true } } },
        { "5:8::", { { 5, 8, -1, false } } },
        { "-1:8 a:8 7 7: :8 1234567890:8 2:8 +3:8 4:-8 0x1:8 2:8x", { { 2, 8, -1, false } } },
        { "123456789:123456789", { { 123456789, 128, -1, false } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(lib::parsePlan(c.text), c.expected) << '"' << c.text << '"';
}

TEST(PlanText, RoundTripsAnyPlanOfValidColumnsAndKinds)
{
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round)
    {
        SongPlan plan;
        const int steps = (int) (rng() % 6);
        for (int s = 0; s < steps; ++s)
            plan.push_back({ (int) (rng() % 40), (int) (rng() % 300) - 20, (int) (rng() % 8) - 1, rng() % 2 == 0 });

        const auto text = lib::formatPlan(plan);
        auto expected = plan;
        for (auto& step : expected)
            step.bars = std::clamp(step.bars, 1, 128);
        ASSERT_EQ(lib::parsePlan(text), expected) << text;
        ASSERT_EQ(lib::formatPlan(lib::parsePlan(text)), text);
    }
}

TEST(PlanStepping, BarWithinStepWrapsBothWays)
{
    const SongPlan plan{ { 0, 8, -1, false }, { 1, 0, -1, false } };
    const std::pair<std::int64_t, int> counts[] = { { 0, 0 }, { 7, 7 }, { 8, 0 }, { 17, 1 }, { -1, 7 }, { -17, 7 } };
    for (const auto& [count, bar] : counts)
        EXPECT_EQ(lib::stepBar(plan, 0, count), bar) << count;
    for (std::int64_t count : { 0, 5, -3 })
        EXPECT_EQ(lib::stepBar(plan, 1, count), 0);
    EXPECT_EQ(lib::stepBar(plan, 2, 5), 0);
    EXPECT_EQ(lib::stepBar(plan, -1, 5), 0);
    EXPECT_EQ(lib::stepBar({ { 0, 3, -1, false } }, 0, std::numeric_limits<std::int64_t>::min()), 1);
}

TEST(PlanStepping, NextStepLoopsAndFindStepSearchesCyclically)
{
    const SongPlan three{ { 2, 8, -1, false }, { 0, 8, -1, false }, { 2, 4, -1, false } };
    EXPECT_EQ(lib::nextStep({}, 0), -1);
    EXPECT_EQ(lib::nextStep(three, 0), 1);
    EXPECT_EQ(lib::nextStep(three, 1), 2);
    EXPECT_EQ(lib::nextStep(three, 2), 0);
    EXPECT_EQ(lib::nextStep(three, -5), 0);
    EXPECT_EQ(lib::nextStep(three, 9), 0);

    struct Case
    {
        int column, after, expected;
    };
    const Case cases[]
        = { { 2, 0, 2 }, { 2, 2, 0 }, { 2, -1, 0 }, { 2, 7, 0 }, { 0, 1, 1 }, { 0, 2, 1 }, { 5, 0, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ(lib::findStep(three, c.column, c.after), c.expected) << c.column << " after " << c.after;
    EXPECT_EQ(lib::findStep({}, 0, -1), -1);
}
