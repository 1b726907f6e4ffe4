#include "corvel/audio/HandoffQueue.h"
#include "corvel/audio/PlayerEvent.h"

#include <gtest/gtest.h>

#include <memory>

using corvel::HandoffQueue;
using corvel::PlayerEvent;
using corvel::PlayerEventQueue;

namespace
{
template <std::size_t N>
void fillsToOneLessThanItsSlots()
{
    SCOPED_TRACE(N);
    HandoffQueue<std::unique_ptr<int>, N> ring;
    for (std::size_t i = 0; i < N - 1; ++i)
        ASSERT_TRUE(ring.push(std::make_unique<int>(int(i))));

    auto refused = std::make_unique<int>(99);
    EXPECT_FALSE(ring.push(std::move(refused)));
    ASSERT_NE(refused, nullptr) << "a refused item stays with the caller";

    std::unique_ptr<int> out;
    for (std::size_t i = 0; i < N - 1; ++i)
    {
        ASSERT_TRUE(ring.pop(out));
        EXPECT_EQ(*out, int(i));
    }
    EXPECT_FALSE(ring.pop(out));
    EXPECT_TRUE(ring.empty());
    EXPECT_TRUE(ring.push(std::move(refused))) << "room again once drained";
}
} // namespace

TEST(HandoffQueue, HoldsOneLessThanItsSlotsInOrder)
{
    fillsToOneLessThanItsSlots<4>();
    fillsToOneLessThanItsSlots<8>();
    fillsToOneLessThanItsSlots<16>();
}

TEST(HandoffQueue, PoppedItemLeavesNoReferenceInTheRing)
{
    HandoffQueue<std::shared_ptr<const int>, 4> ring;
    auto sample = std::make_shared<const int>(7);
    ASSERT_TRUE(ring.push(sample)); // the caller keeps its own reference
    EXPECT_EQ(sample.use_count(), 2);
    std::shared_ptr<const int> out;
    ASSERT_TRUE(ring.pop(out));
    out.reset();
    EXPECT_EQ(sample.use_count(), 1) << "the ring must not keep the object alive";
}

TEST(PlayerEventQueue, TakesSixtyFourThenDropsAndKeepsOrder)
{
    PlayerEventQueue q;
    PlayerEvent e;
    for (int i = 0; i < 64; ++i)
    {
        e.offset = i;
        ASSERT_TRUE(q.push(e));
    }
    e.offset = 64;
    EXPECT_FALSE(q.push(e)) << "a full queue drops the event";

    PlayerEvent out;
    ASSERT_TRUE(q.pop(out));
    EXPECT_EQ(out.offset, 0);
    EXPECT_TRUE(q.push(e));
    for (int i = 1; i <= 64; ++i)
    {
        ASSERT_TRUE(q.pop(out));
        EXPECT_EQ(out.offset, i);
    }
    EXPECT_FALSE(q.pop(out));
}
