#include "corvel/audio/HandOver.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using corvel::HandoffQueue;
using corvel::PatternPtr;

namespace
{
PatternPtr pattern(double beats) { return corvel::makePattern({}, beats); }

std::vector<double> drain(HandoffQueue<PatternPtr, 16>& ring)
{
    std::vector<double> beats;
    PatternPtr p;
    while (ring.pop(p))
        beats.push_back(p->lengthBeats);
    return beats;
}
} // namespace

TEST(HandOver, NewestPatternBecomesCurrentAndReplacedOnesGoBack)
{
    struct Case
    {
        const char* name;
        std::vector<double> waiting;
        double current, previous; // 0 = none
        int outFree;              // free slots left in the return ring
        double wantCurrent, wantPrevious;
        std::vector<double> wantBack, wantStillWaiting;
        bool changed;
    };
    const std::vector<Case> cases = {
        { "nothing waiting", {}, 4, 0, 15, 4, 0, {}, {}, false },
        { "first pattern", { 8 }, 0, 0, 15, 8, 0, {}, {}, true },
        { "replaced one is kept as previous", { 8 }, 4, 0, 15, 8, 4, {}, {}, true },
        { "several waiting: newest wins", { 8, 12, 16 }, 4, 0, 15, 16, 4, { 8, 12 }, {}, true },
        { "previous held: the replaced goes back", { 8 }, 4, 2, 15, 8, 2, { 4 }, {}, true },
        { "full return ring with both held: wait", { 8, 12 }, 4, 2, 0, 4, 2, {}, { 8, 12 }, false },
        { "return ring fills up on the way", { 8, 12, 16 }, 4, 2, 1, 8, 2, { 4 }, { 12, 16 }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        HandoffQueue<PatternPtr, 4> in;
        HandoffQueue<PatternPtr, 16> out;
        for (const double b : c.waiting)
            ASSERT_TRUE(in.push(pattern(b)));
        for (int i = 0; i < 15 - c.outFree; ++i)
            ASSERT_TRUE(out.push(pattern(99)));
        PatternPtr current = c.current > 0 ? pattern(c.current) : nullptr;
        PatternPtr previous = c.previous > 0 ? pattern(c.previous) : nullptr;

        EXPECT_EQ(corvel::pickUpNewest(in, out, current, previous), c.changed);
        EXPECT_EQ(current ? current->lengthBeats : 0, c.wantCurrent);
        EXPECT_EQ(previous ? previous->lengthBeats : 0, c.wantPrevious);
        auto back = drain(out);
        back.erase(back.begin(), back.begin() + (15 - c.outFree));
        EXPECT_EQ(back, c.wantBack);
        std::vector<double> still;
        PatternPtr p;
        while (in.pop(p))
            still.push_back(p->lengthBeats);
        EXPECT_EQ(still, c.wantStillWaiting);
    }
}

TEST(HandOver, GiveBackFreesOnTheAudioThreadOnlyWhenTheRingIsFull)
{
    HandoffQueue<PatternPtr, 4> ring;
    std::vector<std::weak_ptr<corvel::Pattern>> sent;
    for (int i = 0; i < 4; ++i)
    {
        auto p = pattern(i + 1);
        sent.push_back(p);
        corvel::giveBack(ring, p);
        EXPECT_EQ(p, nullptr) << "the slot is left empty either way";
    }
    EXPECT_FALSE(sent[0].expired());
    EXPECT_FALSE(sent[2].expired());
    EXPECT_TRUE(sent[3].expired()) << "the fourth did not fit and was freed";
}

TEST(HandOver, SliceSetsSwapAndTheOldOnesReturn)
{
    corvel::PlayerState player;
    auto first = std::make_shared<corvel::SliceSet>(corvel::SliceSet{ { 0.0f, 0.5f } });
    auto second = std::make_shared<corvel::SliceSet>(corvel::SliceSet{ { 0.0f, 0.25f } });
    ASSERT_TRUE(player.slicesIn.push(first));
    ASSERT_TRUE(player.slicesIn.push(second));

    corvel::SliceSetPtr current, slot;
    corvel::pickUpSlices(player, current, slot);
    EXPECT_EQ(current, second);
    EXPECT_EQ(slot, nullptr);
    corvel::SliceSetPtr back;
    ASSERT_TRUE(player.slicesOut.pop(back));
    EXPECT_EQ(back, first) << "the set that was current for no time still comes back";
    EXPECT_FALSE(player.slicesOut.pop(back));
}
