#include "corvel/audio/MasterState.h"
#include "corvel/session/SessionData.h"

#include <gtest/gtest.h>

#include <memory>

using corvel::MasterState;
using corvel::SessionData;

namespace
{
// The 32 saved master settings as plain numbers, in the session record's order.
std::vector<double> masterValues(const SessionData& s)
{
    return { s.masterVolume,
             s.filterPos,
             s.filterRes,
             s.delayTimeNorm,
             (double) s.delaySync,
             (double) s.delayFeel,
             s.delayFeedback,
             (double) s.delayPingPong,
             s.delayReturn,
             s.reverbSize,
             s.reverbDecay,
             s.reverbDamp,
             s.reverbReturn,
             (double) s.sidechainOn,
             s.scThresholdDb,
             s.scRatio,
             s.scAttackMs,
             s.scReleaseMs,
             (double) s.clipOn,
             s.clipDriveDb,
             s.clipCeilingDb,
             s.clipSoft,
             (double) s.compOn,
             s.compThresholdDb,
             s.compRatio,
             s.compAttackMs,
             s.compReleaseMs,
             s.compMakeupDb,
             s.compMix,
             (double) s.limitOn,
             s.limitCeilingDb,
             s.limitReleaseMs };
}

SessionData unusualMaster()
{
    SessionData s;
    s.masterVolume = 0.5f;
    s.filterPos = -0.25f;
    s.filterRes = 0.9f;
    s.delayTimeNorm = 0.1f;
    s.delaySync = false;
    s.delayFeel = 2;
    s.delayFeedback = 0.6f;
    s.delayPingPong = true;
    s.delayReturn = 0.3f;
    s.reverbSize = 0.8f;
    s.reverbDecay = 0.7f;
    s.reverbDamp = 0.1f;
    s.reverbReturn = 0.4f;
    s.sidechainOn = false;
    s.scThresholdDb = -30.0f;
    s.scRatio = 2.0f;
    s.scAttackMs = 1.0f;
    s.scReleaseMs = 90.0f;
    s.clipOn = true;
    s.clipDriveDb = 6.0f;
    s.clipCeilingDb = -1.0f;
    s.clipSoft = 0.8f;
    s.compOn = true;
    s.compThresholdDb = -20.0f;
    s.compRatio = 5.0f;
    s.compAttackMs = 4.0f;
    s.compReleaseMs = 400.0f;
    s.compMakeupDb = 3.0f;
    s.compMix = 0.5f;
    s.limitOn = false;
    s.limitCeilingDb = -2.0f;
    s.limitReleaseMs = 50.0f;
    return s;
}
} // namespace

TEST(MasterState, FreshStateReadsBackAsTheSessionDefaults)
{
    auto state = std::make_unique<MasterState>();
    SessionData out = unusualMaster();
    corvel::snapshotMaster(*state, out);
    EXPECT_EQ(masterValues(out), masterValues(SessionData{}));
}

TEST(MasterState, SessionRoundTripsThroughTheLiveState)
{
    const SessionData in = unusualMaster();
    ASSERT_NE(masterValues(in), masterValues(SessionData{})) << "every field differs from its default";
    for (bool jump : { false, true })
    {
        auto state = std::make_unique<MasterState>();
        corvel::applyMaster(in, *state, jump);
        SessionData out;
        corvel::snapshotMaster(*state, out);
        EXPECT_EQ(masterValues(out), masterValues(in)) << (jump ? "jump" : "glide");
    }
}

TEST(MasterState, JumpSetsAtOnceAndGlideRampsOverTheNextBlocks)
{
    const SessionData in = unusualMaster();
    auto jumped = std::make_unique<MasterState>();
    corvel::applyMaster(in, *jumped, true);
    EXPECT_EQ(jumped->masterVolume.smoothed, 0.5f);
    EXPECT_EQ(jumped->masterVolume.current, 0.5f);
    EXPECT_EQ(jumped->compRatio.smoothed, 5.0f);

    auto glided = std::make_unique<MasterState>();
    corvel::applyMaster(in, *glided, false);
    EXPECT_EQ(glided->masterVolume.smoothed, 0.85f);
    glided->forEachParam([](corvel::Param<float>& p) { p.advance(256); });
    EXPECT_NEAR(glided->masterVolume.smoothed, 0.675f, 1e-6f) << "half-way after 256 frames";
    EXPECT_TRUE(glided->clipOn) << "switches are plain values";

    // Settings that are never saved keep their values.
    EXPECT_EQ(glided->eqLpFreq.target(), 20000.0f);
}
