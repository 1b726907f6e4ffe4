// Cost of the master bus and of one player's channel filter, per 256-frame block at 48 kHz.
// Runs with flush-to-zero off, as a thread that never set it would, so the "silence after a
// burst" rows show whether decaying tails fall into slow denormal arithmetic.
//
//   build/bench/bench_master_chain

#include "corvel/audio/ChannelFilter.h"
#include "corvel/audio/MasterChain.h"
#include "corvel/audio/MasterState.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kSecondsOfSignal = 10;
constexpr int kSecondsOfSilence = 10;
constexpr int kBlocksPerSecond = (int) kRate / kBlock;
using Clock = std::chrono::steady_clock;

struct Cost
{
    double meanUs = 0, worstUs = 0;
};

// One second of a loud two-tone signal, made before timing starts.
const std::vector<float>& signal()
{
    static const std::vector<float> tone = [] {
        std::vector<float> v((size_t) kBlocksPerSecond * kBlock);
        for (size_t i = 0; i < v.size(); ++i)
        {
            const double t = (double) i / kRate;
            v[i] = (float) (0.7 * std::sin(6.2831853 * 110.0 * t) + 0.2 * std::sin(6.2831853 * 3170.0 * t));
        }
        return v;
    }();
    return tone;
}

void fillSignal(std::vector<float>& l, std::vector<float>& r, int block, bool loud)
{
    const float* from = signal().data() + (size_t) (block % kBlocksPerSecond) * kBlock;
    for (size_t i = 0; i < (size_t) kBlock; ++i)
    {
        l[i] = loud ? from[i] : 0.0f;
        r[i] = -l[i];
    }
}

template <typename Block>
Cost time(int blocks, Block&& runBlock)
{
    Cost c;
    double total = 0;
    for (int b = 0; b < blocks; ++b)
    {
        const auto start = Clock::now();
        runBlock(b);
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        total += us;
        c.worstUs = std::max(c.worstUs, us);
    }
    c.meanUs = total / blocks;
    return c;
}

void print(const char* what, const Cost& c)
{
    const double budgetUs = kBlock / kRate * 1e6;
    std::printf("%-46s %8.2f us/block (%5.2f%% of real time), worst %8.2f us\n", what, c.meanUs,
                100.0 * c.meanUs / budgetUs, c.worstUs);
}

void everyStageOn(corvel::MasterState& s)
{
    s.filterPos.jump(-0.3f);
    s.filterRes.jump(0.6f);
    s.delayFeedback.jump(0.6f);
    s.delayPingPong = true;
    s.eqHpFreq.jump(150.0f);
    s.eqLpFreq.jump(6000.0f);
    s.eqMidGainDb.jump(3.0f);
    s.eqLowGainDb.jump(-3.0f);
    s.eqHighGainDb.jump(2.0f);
    s.reverbDecay.jump(0.8f);
    s.clipOn = true;
    s.clipDriveDb.jump(6.0f);
    s.compOn = true;
    s.compMix.jump(0.7f);
    s.limitOn = true;
}

void benchMasterChain()
{
    auto chain = std::make_unique<corvel::MasterChain>();
    auto state = std::make_unique<corvel::MasterState>();
    everyStageOn(*state);
    chain->prepare(kRate, kBlock);
    std::vector<float> l(kBlock), r(kBlock), send(kBlock), click(kBlock, 0.0f), takeL(kBlock), takeR(kBlock);
    double sink = 0;
    bool loud = true;
    auto block = [&](int b) {
        fillSignal(l, r, b, loud);
        std::copy(l.begin(), l.end(), send.begin());
        chain->configure(*state, kBlock, 124.0);
        auto& ducker = chain->sidechain();
        for (int i = 0; i < kBlock; ++i)
            sink += ducker.duck(l[(size_t) i], r[(size_t) i]);
        chain->processSends(send.data(), send.data(), send.data(), send.data(), l.data(), r.data(), kBlock);
        chain->processMain(*state, l.data(), r.data(), click.data(), click.data(), kBlock, takeL.data(), takeR.data());
        sink += l[0];
    };
    print("master chain, every stage on, signal", time(kSecondsOfSignal * kBlocksPerSecond, block));
    loud = false;
    print("master chain, 10 s of silence after it", time(kSecondsOfSilence * kBlocksPerSecond, block));
    std::printf("(latency %d frames; checksum %g)\n", chain->latency(), sink);
}

void benchChannelFilter()
{
    corvel::ChannelFilter filter;
    corvel::ChannelFilter::Settings s;
    s.hpFreq = 80.0f;
    s.hpRes = 0.3f;
    s.lpFreq = 9000.0f;
    s.lpRes = 0.5f;
    s.midFreq = 1200.0f;
    s.midGainDb = 4.0f;
    s.lowGainDb = 2.0f;
    s.highGainDb = -3.0f;
    std::vector<float> l(kBlock), r(kBlock);
    double sink = 0;
    bool loud = true;
    auto block = [&](int b) {
        fillSignal(l, r, b, loud);
        filter.design(s, (float) kRate);
        for (int i = 0; i < kBlock; ++i)
            filter.process(l[(size_t) i], r[(size_t) i]);
        sink += l[0];
    };
    print("one player's filter and EQ, all bands, signal", time(kSecondsOfSignal * kBlocksPerSecond, block));
    loud = false;
    print("one player's filter and EQ, silence after it", time(kSecondsOfSilence * kBlocksPerSecond, block));
    std::printf("(checksum %g)\n", sink);
}
} // namespace

int main()
{
#if defined(__SSE__)
    _mm_setcsr(_mm_getcsr() & ~0x8040u);
#endif
    std::printf("256-frame blocks at 48000 Hz, flush-to-zero off\n");
    signal(); // built here, so the first timed block does not pay for it
    benchMasterChain();
    benchChannelFilter();
    return 0;
}
