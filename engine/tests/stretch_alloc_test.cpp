// A primed player-engine stretcher runs on the audio thread: pushing, pulling and resetting it
// touch the heap not at all, at a steady stretch and across changes of stretch and pitch.

#include "AllocationCounter.h"

#include "corvel/audio/StretcherFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using corvel::StretchParams;
using corvel::test::CountAllocations;

constexpr int kRate = 48000;
constexpr int kBlock = 256;
constexpr int kBlocks = 10000;

struct Case
{
    const char* name;
    int changeEvery; // blocks between changes of stretch; 0 keeps it
    bool pitchToo;
    int maxPush;    // the voice pushes up to 4096; loop ends push less
    int resetEvery; // the voice resets on a loop start or retrigger without a primed stretcher
};

TEST(StretchAllocations, TenThousandBlocksThroughAPrimedStretcherAllocateNothing)
{
    const Case cases[] = {
        { "steady", 0, false, 4096, 0 },
        { "steady, small pushes", 0, false, 300, 0 },
        { "stretch changes and resets", 250, false, 4096, 1700 },
        { "stretch and pitch changes", 310, true, 700, 0 },
    };
    std::vector<float> source(size_t(kRate) * 2);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = 0.3f * float(std::sin(2.0 * 3.14159265 * 220.0 * double(i) / kRate))
                    + (i % 24000 < 300 ? 0.4f * float((i * 7919) % 17) / 17.0f : 0.0f);
    const double stretches[] = { 1.0, 1.2, 0.83, 1.0 + 1.0 / 3.0, 0.5, 2.0, 1.05, 4.0, 0.25, 20.0, 0.3 };

    // WINDOW's standard and long window each grow their own buffers.
    for (const int window : { 4096, 16384 })
        for (const auto& c : cases)
            for (const bool pitchMoves : { false, true })
            {
                SCOPED_TRACE(window);
                StretchParams p;
                p.engine = 3;
                p.sigBlock = window;
                p.pitchMoves = pitchMoves;
                p.stretch = 1.2;
                auto s = corvel::makeStretcher(kRate, p);
                std::vector<float> work[2] = { std::vector<float>(4096), std::vector<float>(4096) };
                corvel::primeStretcher(*s, work[0].data(), work[1].data(), 4096);
                std::vector<float> l(kBlock), r(kBlock);

                size_t pos = 0;
                int64_t allocations = 0, frees = 0;
                {
                    CountAllocations count;
                    for (int b = 1; b <= kBlocks; ++b)
                    {
                        if (c.changeEvery > 0 && b % c.changeEvery == 0)
                        {
                            const int step = b / c.changeEvery;
                            p.stretch = stretches[size_t(step) % std::size(stretches)];
                            if (c.pitchToo) // up to an octave each way, as held notes and transposes give
                                p.pitch = std::pow(2.0, double(step % 25 - 12) / 12.0);
                        }
                        if (c.resetEvery > 0 && b % c.resetEvery == 0)
                            s->reset();
                        s->setParams(p);
                        while (s->outputAvailable() < kBlock)
                        {
                            const int n = std::min(s->inputWanted(), c.maxPush);
                            if (pos + size_t(n) > source.size())
                                pos = 0;
                            pos += size_t(s->push(source.data() + pos, source.data() + pos, n));
                        }
                        s->pull(l.data(), r.data(), kBlock);
                    }
                    allocations = count.allocations();
                    frees = count.frees();
                }
                EXPECT_EQ(allocations, 0) << c.name << (pitchMoves ? ", moving pitch" : ", steady pitch");
                EXPECT_EQ(frees, 0) << c.name << (pitchMoves ? ", moving pitch" : ", steady pitch");
            }
}
} // namespace
