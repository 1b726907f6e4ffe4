// The device callback touches the heap not at all while everything the rig does each block is
// busy: a monitored input, an audio take, the click, a player on the engine, the MIDI clock
// scheduled from the block callback and the master take's copy.

#include "AllocationCounter.h"
#include "FakeAudioDevice.h"
#include "FakeMidiPorts.h"
#include "TempAppData.h"
#include "ToneProbe.h"

#include "corvel/rig/Rig.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace corvel;

struct BusyRig : public Rig
{
    BusyRig() : Rig(std::make_unique<test::FakeMidiPorts>()) {}
    juce::String statusText() const override { return "busy"; }
};

TEST(RigAllocations, ABusyBlockAllocatesAndFreesNothing)
{
    constexpr int kBlock = 256;
    test::TempAppData appData;
    BusyRig rig;
    rig.prepareForDevice(48000.0, kBlock, 32, 64);
    rig.setOnBlock(
        [&rig](std::int64_t start, std::int32_t n, double rate) { rig.midiRouter.scheduleClockTicks(start, n, rate); });
    rig.midiRouter.setSendClock(true);

    rig.inputMatrix.setChannelCount(2);
    rig.inputMatrix.setLink(1, { 0, true });
    rig.inputMatrix.setHear(1, true);
    rig.click.enabled = true;
    PlayerState& p = rig.engine.player(0);
    p.mode = kOneShot;
    p.engine = kPitch;
    const auto wave = test::sine(220.0, 48000.0, 12000, 0.5f);
    p.sampleIn.push(std::make_shared<const SampleData>("tone", "/tone.wav", wave, wave, 48000.0f));
    p.patternIn.push(makePattern({ { 0.0, 0.5, 0, 1.0f }, { 1.0, 0.5, 3, 1.0f } }, 4.0));
    p.startRequest = 0;
    rig.transport.setTempo(120.0);
    rig.transport.setPlaying(true);
    rig.audioTake.requestArm(AudioTakeRecorder::kStartNow, 1, 0);

    const auto input = test::sine(440.0, 48000.0, kBlock, 0.3f);
    const float* inputs[] = { input.data(), input.data() };
    std::vector<float> left(kBlock), right(kBlock), takeLeft(kBlock), takeRight(kBlock);
    auto block = [&] {
        rig.renderBlock(inputs, 2, left.data(), right.data(), kBlock, takeLeft.data(), takeRight.data());
        rig.transport.advance(kBlock);
    };
    for (int b = 0; b < 50; ++b)
        block();

    test::CountAllocations count;
    for (int b = 0; b < 2000; ++b)
    {
        count.pause();
        rig.engine.releaseReturned();
        count.resume();
        block();
    }
    EXPECT_EQ(count.allocations(), 0);
    EXPECT_EQ(count.frees(), 0);
    EXPECT_GT(rig.audioTake.frames(), 0);
    EXPECT_GT(rig.recordPeak, 0.0f);
}
} // namespace
