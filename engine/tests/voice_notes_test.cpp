// The eight note voices: attack, gated release, stealing, looping and the key the main voice plays.

#include "VoiceHarness.h"

#include <gtest/gtest.h>

using namespace corvel;
using corvel::test::VoiceHarness;

namespace
{
/** A harness whose main voice holds `sample`, with the note voices at ratio 1. */
struct NotesFixture : ::testing::Test
{
    VoiceHarness h;
    NoteVoices& notes = h.notes;
    std::vector<float> l = std::vector<float>(8192), r = std::vector<float>(8192);

    void hold(SamplePtr sample)
    {
        h.load(std::move(sample));
        notes.setBaseRatio(1.0);
    }

    /** Renders `frames` frames of the note voices alone into l and r. */
    void render(int frames)
    {
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        notes.render(l.data(), r.data(), frames);
    }

    int sounding() const
    {
        int n = 0;
        for (int i = 0; i < NoteVoices::kVoices; ++i)
            n += notes.voice(i).active ? 1 : 0;
        return n;
    }

    int voiceWithKey(int key) const
    {
        for (int i = 0; i < NoteVoices::kVoices; ++i)
            if (notes.voice(i).active && notes.voice(i).key == key)
                return i;
        return -1;
    }
};
} // namespace

TEST_F(NotesFixture, GatedReleaseOfAHundredMillisecondsIsSilentAndFreedAfter4800Frames)
{
    hold(corvel::test::constantSample(96000, 1.0f));
    notes.setGate(true, int32_t(100.0 / 1000.0 * 48000.0));
    notes.noteOn(h.voice, 0, 0, 96000, true, 1.0f, false);
    render(100); // past the 24-frame attack
    ASSERT_FLOAT_EQ(l[99], 1.0f);
    EXPECT_FLOAT_EQ(l[0], 0.0f);
    EXPECT_NEAR(l[12], 0.5f, 1e-6f);

    notes.noteOff(0);
    render(6000);
    EXPECT_FLOAT_EQ(l[0], 1.0f);
    EXPECT_NEAR(l[4799], 1.0f / 4800.0f, 1e-6f);
    for (int i = 4800; i < 6000; ++i)
        ASSERT_EQ(l[size_t(i)], 0.0f) << "frame " << i;
    EXPECT_FALSE(notes.anyActive());
}

TEST_F(NotesFixture, WithoutTheGateAReleasedKeyPlaysToTheEndOfItsRange)
{
    hold(corvel::test::constantSample(2000, 1.0f));
    notes.setGate(false, 4800);
    notes.noteOn(h.voice, 0, 0, 1000, false, 1.0f, false);
    notes.noteOff(0);
    render(1000);
    EXPECT_FLOAT_EQ(l[999], 1.0f);
    EXPECT_TRUE(notes.anyActive());
}

TEST_F(NotesFixture, AVoiceAtItsEndWithoutLoopHoldsItsLastFrameWhileFadingOver240Frames)
{
    hold(corvel::test::rampSample(1000));
    notes.noteOn(h.voice, 0, 500, 1000, false, 1.0f, false);
    render(500 + 300);
    const float last = 999.0f / 1000.0f;
    // The frame that reached the end still sounds at full gain; then 240 frames of fade.
    for (int k = 0; k < 240; ++k)
        ASSERT_NEAR(l[size_t(500 + k)], last * float(240 - k) / 240.0f, 1e-5f) << "frame " << k;
    EXPECT_EQ(l[740], 0.0f);
    EXPECT_FALSE(notes.anyActive());
}

TEST_F(NotesFixture, ALoopingVoiceWrapsWhileHeld)
{
    hold(corvel::test::rampSample(1000));
    notes.noteOn(h.voice, 0, 100, 200, true, 1.0f, false);
    render(300);
    EXPECT_NEAR(l[150], 150.0f / 1000.0f, 1e-6f);
    EXPECT_NEAR(l[250], 150.0f / 1000.0f, 1e-6f);
}

TEST_F(NotesFixture, SemitonesSetTheRateOverTheBaseRatio)
{
    hold(corvel::test::rampSample(48000));
    notes.setBaseRatio(0.5);
    notes.noteOn(h.voice, 12, 0, 48000, false, 1.0f, false);
    notes.noteOn(h.voice, -36, 0, 48000, false, 1.0f, false);
    EXPECT_DOUBLE_EQ(notes.voice(voiceWithKey(12)).rate, 1.0);
    EXPECT_DOUBLE_EQ(notes.voice(voiceWithKey(-36)).rate, 1.0 / 16.0);
    notes.setBaseRatio(2.0);
    EXPECT_DOUBLE_EQ(notes.voice(voiceWithKey(12)).rate, 4.0);
}

TEST_F(NotesFixture, ANinthNoteStealsTheOldestUnlessNoSampleCouldBeGivenBack)
{
    const SamplePtr first = corvel::test::constantSample(4000, 1.0f);
    hold(first);
    for (int key = 0; key < 8; ++key)
        notes.noteOn(h.voice, key, 0, 4000, false, 1.0f, false);
    ASSERT_EQ(sounding(), 8);

    notes.noteOn(h.voice, 8, 0, 4000, false, 1.0f, false);
    EXPECT_EQ(voiceWithKey(0), -1) << "the oldest was stolen";
    EXPECT_NE(voiceWithKey(8), -1);
    EXPECT_EQ(sounding(), 8);

    // A second note on a sounding key restarts its voice instead of taking another.
    notes.noteOn(h.voice, 8, 0, 4000, false, 1.0f, false);
    EXPECT_EQ(sounding(), 8);
    EXPECT_NE(voiceWithKey(1), -1);

    // Fill the give-back list with sixteen samples, then play a new sample: stealing a voice
    // would have to let its old sample go, and there is no room, so the note is dropped.
    notes.reset();
    for (int round = 0; round < 2; ++round)
    {
        for (int key = 0; key < 8; ++key)
            notes.noteOn(h.voice, key, 0, 4000, false, 1.0f, false);
        notes.reset();
    }
    for (int key = 0; key < 8; ++key)
        notes.noteOn(h.voice, key, 0, 4000, false, 1.0f, false);
    h.player.sampleIn.push(corvel::test::constantSample(4000, 0.5f));
    h.block();
    ASSERT_NE(h.voice.currentSample(), first);

    notes.noteOn(h.voice, 20, 0, 4000, false, 1.0f, false);
    EXPECT_EQ(voiceWithKey(20), -1);
    EXPECT_NE(voiceWithKey(0), -1);

    SamplePtr out;
    ASSERT_TRUE(notes.takeGivenBack(out));
    notes.noteOn(h.voice, 20, 0, 4000, false, 1.0f, false);
    EXPECT_NE(voiceWithKey(20), -1);
    EXPECT_EQ(voiceWithKey(0), -1);
}

TEST_F(NotesFixture, SyncFollowsHeldNotesButNeverTheMainVoicesKey)
{
    hold(corvel::test::constantSample(4000, 1.0f));
    h.player.setHeldNote(0, true);
    h.player.setHeldNote(7, true);
    notes.sync(h.player, h.voice, 0, 4000, false, 1.0f, 0, nullptr);
    EXPECT_EQ(voiceWithKey(0), -1);
    EXPECT_NE(voiceWithKey(7), -1);
    EXPECT_EQ(sounding(), 1);

    notes.setGate(true, 10);
    h.player.setHeldNote(7, false);
    notes.sync(h.player, h.voice, 0, 4000, false, 1.0f, 0, nullptr);
    render(100);
    EXPECT_FALSE(notes.anyActive());
}

TEST_F(NotesFixture, SyncWithSlicePointsPlaysSlicesWithEdgeFades)
{
    hold(corvel::test::constantSample(4000, 1.0f));
    const SliceSet slices{ { 0.0f, 0.5f } };
    notes.setFades(10.0f, 0.0f); // 480 frames, limited to half the slice
    h.player.setHeldNote(1, true);
    h.player.setHeldNote(2, true); // no slice 2
    notes.sync(h.player, h.voice, 0, 4000, false, 1.0f, -100, &slices);
    ASSERT_EQ(sounding(), 1);
    const int v = voiceWithKey(1);
    ASSERT_NE(v, -1);
    EXPECT_DOUBLE_EQ(notes.voice(v).position, 2000.0);
    render(600);
    EXPECT_NEAR(l[240], (240.0f / 480.0f) * (240.0f / 480.0f), 1e-3f);
    EXPECT_FLOAT_EQ(l[500], 1.0f);
}
