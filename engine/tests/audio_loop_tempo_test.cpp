// A loop's tempo from its length alone: whole four-beat bars at a groove's tempo, the one
// nearest the master's when several fit, the master's when none does.

#include "corvel/audio/LoopTempo.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TEST(LoopTempo, WholeBarsAtAGroovesTempoNearestTheMaster)
{
    const struct
    {
        double seconds, master, bpm;
        int bars;
    } cases[] = {
        { 1.72, 124.0, 139.5, 1 },
        { 1.72, 90.0, 139.5, 1 }, // one count fits, whatever the master
        { 3.43, 124.0, 139.9, 2 },
        { 3.43, 175.0, 139.9, 2 },
        { 8.0, 124.0, 120.0, 4 },
        { 3.0, 124.0, 160.0, 2 }, // 80 fits too; 160 is nearer
        { 3.0, 90.0, 80.0, 1 },
        { 3.0, 120.0, 80.0, 1 },   // as near as 160: the fewer bars
        { 0.2, 124.0, 124.0, 0 },  // 1200 BPM a bar: nothing fits
        { 90.0, 124.0, 124.0, 0 }, // 16 bars would be 42.7
        { 0.0, 124.0, 124.0, 0 },
        { -2.0, 124.0, 124.0, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 124.0, 124.0, 0 },
        { std::numeric_limits<double>::infinity(), 124.0, 124.0, 0 },
    };
    for (const auto& c : cases)
    {
        const auto tempo = corvel::loopTempoFromLength(c.seconds, c.master);
        EXPECT_NEAR(tempo.bpm, c.bpm, 0.05) << c.seconds << " s at " << c.master;
        EXPECT_EQ(tempo.bars, c.bars) << c.seconds << " s at " << c.master;
    }
}
} // namespace
