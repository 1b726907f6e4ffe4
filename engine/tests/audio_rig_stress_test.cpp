// The block callback is replaced and cleared on the message thread while the audio thread
// renders blocks without pause; once cleared, it is never called again.

#include "FakeMidiPorts.h"
#include "TempAppData.h"

#include "corvel/rig/Rig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
struct RenderingRig : public corvel::Rig
{
    RenderingRig() : Rig(std::make_unique<corvel::test::FakeMidiPorts>()) {}
    juce::String statusText() const override { return "rendering"; }
};

TEST(RigBlockCallback, ReplacingItWhileBlocksRenderNeverRunsAGoneOne)
{
    corvel::test::TempAppData appData;
    RenderingRig rig;
    rig.prepareForDevice(48000.0, 64, 0, 0);
    std::atomic<bool> stop{ false };
    std::atomic<int> calls{ 0 };
    std::thread audio([&] {
        std::vector<float> left(64), right(64);
        while (! stop.load())
            rig.renderBlock(nullptr, 0, left.data(), right.data(), 64, nullptr, nullptr);
    });

    for (int i = 0; i < 300; ++i)
    {
        // Each callback owns heap state that goes the moment it is replaced.
        auto owned = std::make_shared<std::vector<int>>(16, i);
        rig.setOnBlock([owned, &calls](std::int64_t, std::int32_t, double) { calls += owned->back() >= 0 ? 1 : 0; });
        if (i % 3 == 0) // let this one run at least once
            for (const int before = calls.load(); calls.load() == before;)
                std::this_thread::yield();
        if (i % 7 == 0)
            rig.setOnBlock(nullptr);
    }
    rig.setOnBlock(nullptr);
    const int callsWhenCleared = calls.load();
    const auto blocks = rig.blocksRendered.load();
    while (rig.blocksRendered.load() < blocks + 50)
        std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_EQ(calls.load(), callsWhenCleared);
    EXPECT_GT(callsWhenCleared, 0);
}
} // namespace
