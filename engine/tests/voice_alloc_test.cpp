// The audio path touches the heap not at all: 10,000 blocks of a player switching between loop,
// one-shot and slice play and between stretch engines, with notes, note voices and new samples.

#include "AllocationCounter.h"
#include "VoiceHarness.h"

#include "corvel/audio/StretcherFactory.h"

#include <gtest/gtest.h>

#include <memory>

using namespace corvel;
using corvel::test::CountAllocations;
using corvel::test::VoiceHarness;

TEST(AllocationCounter, CountsOnlyInsideAScopeOnItsThread)
{
    int64_t allocations = 0, frees = 0;
    {
        CountAllocations count;
        // Through volatile pointers, so the compiler cannot leave the pairs out.
        int* volatile p = new int(3);
        void* volatile q = std::malloc(16);
        std::free(q);
        delete p;
        allocations = count.allocations();
        frees = count.frees();
    }
    EXPECT_EQ(allocations, 2);
    EXPECT_EQ(frees, 2);

    CountAllocations count;
    count.pause();
    auto kept = std::make_unique<int>(1);
    count.resume();
    EXPECT_EQ(count.allocations(), 0);
}

namespace
{
/** The stretch feeder's part, off the audio path: one primed time-stretcher waiting, the real
    one the players use, so its processing is measured along with the voice's own path. */
void feed(VoiceHarness& h)
{
    if (h.player.engine.load() == kPitch || ! h.player.stretcherIn.empty())
        return;
    auto s = makeStretcher(48000, h.player.stretchParams(120.0, 48000.0, 48000.0, 0.0f));
    std::vector<float> work[2] = { std::vector<float>(4096), std::vector<float>(4096) };
    primeStretcher(*s, work[0].data(), work[1].data(), 4096);
    h.player.stretcherIn.push(std::move(s));
}
} // namespace

TEST(VoiceAllocations, TenThousandBlocksOfSwitchingPlayAllocateAndFreeNothing)
{
    VoiceHarness h;
    const SamplePtr samples[2] = { corvel::test::rampSample(30000), corvel::test::constantSample(20000, 0.5f) };
    const auto slices = std::make_shared<SliceSet>(SliceSet{ { 0.0f, 0.25f, 0.5f, 0.75f } });
    h.player.sampleBpm = 120.0f;
    h.player.loopLengthBarsX100 = 50;
    h.player.gateReleaseMs = 20.0f;
    h.load(samples[0]);
    h.play();

    const int kWarmUp = 400;
    const int kBlocks = 10000;
    int soundingBlocks = 0;
    CountAllocations count;
    count.pause();
    for (int b = 0; b < kWarmUp + kBlocks; ++b)
    {
        // Message-thread and feeder work between blocks, not counted.
        const int phase = b / 150;
        h.player.mode = phase % 3;
        h.player.engine = (b / 230) % 2 == 0 ? kPitch : kSignalsmith;
        h.player.poly = (b / 410) % 2 == 1;
        h.player.gateOn = (b / 90) % 2 == 1;
        h.voice.setSlices(h.player.mode.load() == kSlice ? slices.get() : nullptr);
        if (b % 700 == 350)
            h.player.sampleIn.push(SamplePtr(samples[(b / 700) % 2]));
        feed(h);
        if (b % 150 == 0 && h.player.mode.load() == kLoop)
            h.loopStart(h.transport.beatAt(h.transport.position.load()), 10);
        const int key = (b / 17) % 5;
        if (b % 17 == 0)
            h.noteOn(float(key), b % 300, 0.8f, b % 34 == 0);
        if (b % 17 == 9)
            h.noteOff(float(key), 40);
        if (b % 29 == 0)
            h.player.setHeldNote((b / 29) % 12 - 6, (b / 29) % 3 != 0);

        if (b >= kWarmUp)
            count.resume();
        h.renderOnly();
        soundingBlocks += h.player.sounding.load() ? 1 : 0;
        if (h.player.poly.load())
        {
            h.notes.setBaseRatio(1.0 + 0.01 * (b % 3));
            h.notes.setGate(h.player.gateOn.load(), 960);
            h.notes.sync(h.player, h.voice, h.voice.playRangeStart(), h.voice.playRangeEnd(), h.voice.playsLoop(), 0.7f,
                         h.voice.playingKey(), h.player.mode.load() == kSlice ? slices.get() : nullptr);
            h.notes.render(h.left.data(), h.right.data(), VoiceHarness::kBlock);
        }
        else if (h.notes.anyActive())
        {
            h.notes.reset();
            h.player.clearHeldNotes();
        }
        count.pause();

        SamplePtr s;
        while (h.notes.takeGivenBack(s))
            h.player.sampleOut.push(std::move(s));
        h.drainReturns();
        h.heard.clear();
    }
    EXPECT_EQ(count.allocations(), 0);
    EXPECT_EQ(count.frees(), 0);
    EXPECT_EQ(h.voice.stallCount(), 0);
    EXPECT_GT(soundingBlocks, (kWarmUp + kBlocks) / 2);
    EXPECT_GT(h.player.stretchersTaken.load(), 5) << "the time-stretcher took turns with the resampler";
}
