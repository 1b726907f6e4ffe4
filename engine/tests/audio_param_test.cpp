#include "corvel/audio/Param.h"

#include <gtest/gtest.h>

using corvel::Param;

TEST(Param, NewParamRestsOnItsDefault)
{
    Param<float> p(0.85f);
    p.advance(256);
    EXPECT_EQ(p.current.load(), 0.85f);
    EXPECT_EQ(p.smoothed.load(), 0.85f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.next(), 0.85f);
}

TEST(Param, RampLandsExactlyOnTheLastSampleOfTheBlock)
{
    struct Case
    {
        float from, to;
        int block;
    };
    for (const auto c : { Case{ 0.0f, 1.0f, 256 }, Case{ 1.0f, 0.0f, 256 }, Case{ 20.0f, 20000.0f, 64 },
                          Case{ 0.3f, 0.7f, 1 }, Case{ -12.0f, 7.0f, 997 } })
    {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to << " over " << c.block);
        Param<float> p(c.from);
        p.advance(c.block);
        p.value = c.to;
        p.advance(c.block);

        float last = c.from;
        for (int i = 1; i < c.block; ++i)
        {
            const float v = p.next();
            EXPECT_NE(v, c.to) << "landed early on sample " << i;
            EXPECT_EQ(v > last, c.to > c.from) << "ramp goes the wrong way on sample " << i;
            last = v;
        }
        EXPECT_EQ(p.next(), c.to);
        EXPECT_EQ(p.next(), c.to) << "holds after the ramp";
    }
}

TEST(Param, SmoothedMovesByBlockShareAndSnapsWhenClose)
{
    struct Case
    {
        float smoothed, target;
        int block;
        float expected;
    };
    for (const auto c : { Case{ 0.0f, 1.0f, 256, 0.5f }, Case{ 0.0f, 1.0f, 512, 1.0f }, Case{ 0.0f, 1.0f, 4096, 1.0f },
                          Case{ 0.0f, 1.0f, 0, 0.0f }, Case{ 0.99995f, 1.0f, 1, 1.0f }, Case{ 2.0f, 0.0f, 128, 1.5f } })
    {
        SCOPED_TRACE(::testing::Message() << c.smoothed << " -> " << c.target << " over " << c.block);
        Param<float> p(c.smoothed);
        p.value = c.target;
        p.advance(c.block);
        EXPECT_FLOAT_EQ(p.smoothed.load(), c.expected);
    }
}

TEST(Param, MoveDuringARampGlidesOnInsteadOfSnapping)
{
    Param<float> p(0.0f);
    p.value = 0.5f;
    p.advance(4);
    p.next();
    p.value = 1.0f; // the musician moves on while the audio thread is mid-block
    p.next();
    p.next();
    EXPECT_EQ(p.next(), 0.5f) << "ends the block on the target it ramped toward";
    p.advance(4);
    EXPECT_FLOAT_EQ(p.next(), 0.625f);
}

TEST(Param, JumpSetsEveryWordAndStopsTheRamp)
{
    Param<float> p(0.0f);
    p.value = 1.0f;
    p.advance(256);
    p.next();
    p.jump(0.25f);
    EXPECT_EQ(p.value.load(), 0.25f);
    EXPECT_EQ(p.smoothed.load(), 0.25f);
    EXPECT_EQ(p.remaining.load(), 0);
    EXPECT_EQ(p.next(), 0.25f);

    Param<float> copy = p;
    EXPECT_EQ(copy.current.load(), 0.25f);
}
