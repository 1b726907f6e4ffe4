// The main voice on the audio side of its rings while the stretch feeder's thread builds and
// takes back stretchers and a message thread hands over samples and takes the old ones back.

#include "VoiceHarness.h"
#include "WaitUntil.h"

#include "corvel/audio/StretchFeeder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace corvel;
using corvel::test::VoiceHarness;

TEST(VoiceRingsStress, StretchersAndSamplesCrossThreadsWhileTheVoicePlays)
{
    VoiceHarness h;
    StretchFeeder feeder;
    feeder.addPlayer(h.player);
    h.player.engine = kSignalsmith;
    h.player.sampleBpm = 120.0f;
    h.player.loopLengthBarsX100 = 25;
    h.load(corvel::test::rampSample(24000));
    feeder.start(48000);

    std::atomic<bool> done{ false };
    std::atomic<int> handedOver{ 0 };
    std::thread messageThread([&] {
        const SamplePtr samples[2] = { corvel::test::rampSample(24000), corvel::test::constantSample(12000, 0.5f) };
        for (int i = 0; ! done.load(); ++i)
        {
            if (h.player.sampleIn.push(SamplePtr(samples[i % 2])))
                handedOver.fetch_add(1);
            SamplePtr back;
            while (h.player.sampleOut.pop(back))
                back.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    h.play();
    // Plays on past 3000 blocks until the feeder and the message thread have both been busy
    // alongside, however late they get going (with a cap, so a fault fails instead of hanging).
    const auto othersBusy = [&] { return h.player.stretchersTaken.load() > 3 && handedOver.load() > 2; };
    for (int b = 0; b < 3000 || (! othersBusy() && b < 300000); ++b)
    {
        // Engine and block-size changes make the feeder build, and the voice send back, stretchers.
        const bool stretching = (b / 300) % 3 != 2;
        h.player.engine = stretching ? kSignalsmith : kPitch;
        h.player.sigBlock = (b / 450) % 2 == 0 ? 4096 : 2048;
        // However loaded the machine, give the feeder's thread the time it takes to answer a change.
        if (stretching && (b % 300 == 0 || b % 450 == 0))
        {
            EXPECT_TRUE(corvel::test::waitUntil([&] { return ! h.player.stretcherIn.empty(); })) << "block " << b;
        }
        h.player.mode = (b / 700) % 2 == 0 ? kLoop : kOneShot;
        if (b % 100 == 0)
            h.loopStart(h.transport.beatAt(h.transport.position.load()));
        if (b % 37 == 0)
            h.noteOn(0.0f, 100, 0.9f, b % 74 == 0);
        h.renderOnly();
        h.heard.clear();
        if (b % 8 == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done = true;
    messageThread.join();
    feeder.stop();

    EXPECT_GT(h.player.stretchersTaken.load(), 3);
    EXPECT_GT(handedOver.load(), 2);
}
