#include "ToneProbe.h"
#include "corvel/audio/HalfBand.h"
#include "corvel/audio/Limiter.h"
#include "corvel/audio/MasterChain.h"
#include "corvel/audio/MasterState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

using corvel::Clipper;
using corvel::GainComputer;
using corvel::MasterChain;
using corvel::MasterState;
using corvel::StereoDelay;
using namespace corvel::test;

namespace
{
constexpr int kBlock = 256;

/** A chain and its settings at one rate, fed block by block like the render block does. */
struct Bus
{
    explicit Bus(double sampleRate = 48000.0, double tempo = 120.0) : rate(sampleRate), bpm(tempo)
    {
        chain->prepare(rate, kBlock);
        state->masterVolume.jump(1.0f);
    }

    /** Runs whole blocks of `mix` (and optional sends and click) through the chain in place. */
    void run(std::vector<float>& l, std::vector<float>& r, const std::vector<float>* send = nullptr,
             bool toReverb = false, const std::vector<float>* click = nullptr)
    {
        std::vector<float> silence(kBlock, 0.0f);
        for (size_t at = 0; at + kBlock <= l.size(); at += kBlock)
        {
            chain->configure(*state, kBlock, bpm);
            const float* s = send ? send->data() + at : silence.data();
            const float* d = toReverb ? silence.data() : s;
            const float* v = toReverb ? s : silence.data();
            chain->processSends(d, d, v, v, l.data() + at, r.data() + at, kBlock);
            const float* c = click ? click->data() + at : nullptr;
            chain->processMain(*state, l.data() + at, r.data() + at, c, c, kBlock, nullptr, nullptr);
        }
    }

    double rate, bpm;
    std::unique_ptr<MasterChain> chain = std::make_unique<MasterChain>();
    std::unique_ptr<MasterState> state = std::make_unique<MasterState>();
};

std::vector<float> impulse(size_t frames, size_t at, float height)
{
    std::vector<float> v(frames, 0.0f);
    v[at] = height;
    return v;
}

size_t firstNonZero(const std::vector<float>& v)
{
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] != 0.0f)
            return i;
    return v.size();
}

size_t loudestAt(const std::vector<float>& v)
{
    size_t best = 0;
    for (size_t i = 0; i < v.size(); ++i)
        if (std::abs(v[i]) > std::abs(v[best]))
            best = i;
    return best;
}
} // namespace

TEST(MasterChain, OversamplingKernelsAreSymmetricHalfBands)
{
    for (int n : { 8, 16 })
    {
        float taps[16]{};
        corvel::makeHalfBandKernel(taps, n);
        double sum = 0;
        for (int k = 0; k < n; ++k)
        {
            EXPECT_EQ(taps[k], taps[n - 1 - k]) << n << " taps, tap " << k;
            sum += taps[k];
        }
        EXPECT_NEAR(sum, 0.5, 1e-6) << n << " taps";
        EXPECT_EQ(*std::max_element(taps, taps + n), taps[n / 2]) << n << " taps: the middle ones carry most";
    }
}

TEST(MasterChain, LatencyIsLookaheadPlusClipperAndTheClickLinesUp)
{
    struct Case
    {
        double rate;
        int latency;
    };
    for (const auto& c : { Case{ 48000.0, 114 }, Case{ 44100.0, 106 } })
    {
        for (bool clipOn : { false, true })
        {
            Bus bus(c.rate);
            bus.state->clipOn = clipOn;
            bus.chain->prepare(c.rate, kBlock);
            ASSERT_EQ(bus.chain->latency(), c.latency) << c.rate;

            // The click arrives late by exactly the latency, and so does the music.
            auto l = impulse(4 * kBlock, 10, 0.5f), r = l;
            const auto click = impulse(4 * kBlock, 300, 0.25f);
            bus.run(l, r, nullptr, false, &click);
            EXPECT_EQ(loudestAt(l), size_t(10 + c.latency)) << c.rate << " clip " << clipOn;
            EXPECT_FLOAT_EQ(l[size_t(300 + c.latency)], 0.25f) << c.rate;
        }
    }
}

TEST(MasterChain, DefaultsKeepSilenceSilentButStillClick)
{
    Bus bus;
    bus.state->masterVolume.jump(0.85f);
    std::vector<float> l(2 * kBlock, 0.0f), r = l;
    const auto click = impulse(l.size(), 0, 0.5f);
    bus.run(l, r, nullptr, false, &click);
    EXPECT_EQ(firstNonZero(l), size_t(114));
    l[114] = r[114] = 0.0f;
    EXPECT_EQ(firstNonZero(l), l.size());
    EXPECT_EQ(firstNonZero(r), r.size());
}

TEST(MasterChain, LimiterHoldsFullScaleAtTheCeiling)
{
    for (double rate : { 48000.0, 44100.0 })
    {
        Bus bus(rate);
        bus.state->limitCeilingDb.jump(-0.3f);
        // Full-scale steps and a full-scale sine: every output sample stays under the ceiling.
        auto l = sine(997.0, rate, 64 * kBlock), r = l;
        for (size_t i = 0; i < 3000; ++i)
            l[i] = r[i] = (i / 100) % 2 ? 1.0f : -1.0f;
        bus.run(l, r);
        const float ceiling = std::pow(10.0f, -0.3f / 20.0f);
        float loudest = 0;
        for (size_t i = 0; i < l.size(); ++i)
            loudest = std::max({ loudest, std::abs(l[i]), std::abs(r[i]) });
        EXPECT_LE(loudest, ceiling * (1.0f + 1e-6f)) << rate;
        EXPECT_GT(loudest, ceiling * 0.99f) << rate;
        EXPECT_LT(bus.state->chainMeters[1].load(), -0.2f) << "the reduction shows on the meter";
    }
}

TEST(MasterChain, SettingsThatMoveAfterTheChainHasRestedReachTheirStages)
{
    // A chain at rest keeps its configuration from block to block; whatever moves then (a
    // setting, the tempo, the rate) still reaches the stage it belongs to.
    Bus bus;
    std::vector<float> quiet(32 * kBlock, 0.0f), alsoQuiet = quiet;
    bus.run(quiet, alsoQuiet);

    bus.state->limitCeilingDb.jump(-6.0f);
    auto l = sine(997.0, bus.rate, 64 * kBlock), r = l;
    bus.run(l, r);
    float loudest = 0.0f;
    for (size_t i = l.size() / 2; i < l.size(); ++i)
        loudest = std::max({ loudest, std::abs(l[i]), std::abs(r[i]) });
    EXPECT_NEAR(loudest, std::pow(10.0f, -6.0f / 20.0f), 0.01f);

    bus.state->delaySync = true;
    bus.state->delayTimeNorm.jump(0.5f); // a quarter
    bus.run(quiet, alsoQuiet);
    EXPECT_EQ(bus.chain->delay().lengthFrames(), 24000);
    bus.bpm = 60.0;
    bus.run(quiet, alsoQuiet);
    EXPECT_EQ(bus.chain->delay().lengthFrames(), 48000);

    bus.chain->prepare(44100.0, kBlock); // the stages start over at the new rate
    bus.run(quiet, alsoQuiet);
    EXPECT_EQ(bus.chain->delay().lengthFrames(), 44100);
}

TEST(MasterChain, ALimiterAtRestPassesQuietSignalAndStillCatchesTheFirstPeak)
{
    // At rest the limiter only delays; the frame a peak enters the window it works again, and
    // the peak leaves the delay under the ceiling.
    corvel::Limiter limiter;
    limiter.prepare(48000.0);
    limiter.configure(true, -6.0f, 120.0f, 48000.0);
    const int delay = limiter.lookahead();
    const float ceiling = std::pow(10.0f, -6.0f / 20.0f);
    std::vector<float> in(48000, 0.0f);
    for (int i = 20000; i < 30000; ++i)
        in[(size_t) i] = 0.3f * std::sin(0.05f * float(i)); // under the ceiling
    for (int i = 40000; i < 40100; ++i)
        in[(size_t) i] = 1.0f;
    float loudest = 0.0f;
    for (int i = 0; i < (int) in.size(); ++i)
    {
        float l = in[(size_t) i], r = -in[(size_t) i];
        limiter.process(l, r);
        if (i >= delay && i - delay >= 20000 && i - delay < 30000)
        {
            ASSERT_EQ(l, in[(size_t) (i - delay)]) << "quiet signal passes as it came, frame " << i;
        }
        if (i < 20000 + delay)
        {
            ASSERT_EQ(l, 0.0f);
        }
        loudest = std::max({ loudest, std::abs(l), std::abs(r) });
    }
    EXPECT_LE(loudest, ceiling * (1.0f + 1e-6f));
    EXPECT_GT(loudest, ceiling * 0.99f);
}

TEST(MasterChain, SyncedAndFreeDelayTimes)
{
    struct Case
    {
        float norm;
        bool sync;
        int feel;
        double bpm, ms;
    };
    const Case cases[] = {
        { 0.5f, true, 2, 120.0, 750.0 },        // a dotted quarter
        { 0.5f, true, 0, 120.0, 500.0 },        // a quarter
        { 0.5f, true, 1, 120.0, 1000.0 / 3.0 }, // a triplet quarter
        { 1.0f, true, 0, 60.0, 4000.0 },        // two bars are 8000 ms, held at 4000
        { 0.0f, true, 0, 120.0, 62.5 },         // a 32nd
        { 0.09f, true, 0, 120.0, 125.0 },       // rounds to the 16th
        { 0.5f, true, 9, 120.0, 750.0 },        // feel held at dotted
        { 0.5f, true, 0, 0.0, 4000.0 },         // no tempo counts as 1 BPM
        { 0.0f, false, 0, 120.0, 1.0 },         { 1.0f, false, 0, 120.0, 4000.0 }, { 0.5f, false, 2, 120.0, 63.245553 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(StereoDelay::timeMs(c.norm, c.sync, c.feel, c.bpm), c.ms, 1e-4)
            << c.norm << (c.sync ? " synced" : " free") << " feel " << c.feel << " at " << c.bpm;
    EXPECT_STREQ(StereoDelay::stepLabel(5), "1 bar");
    EXPECT_STREQ(StereoDelay::feelLabel(2), ".");
}

TEST(MasterChain, DelayRepeatArrivesAfterTheSyncedTime)
{
    Bus bus(48000.0, 120.0);
    bus.state->delayFeel = 2;
    bus.state->delayFeedback.jump(0.5f);
    const size_t frames = 48000 * 2 - 48000 * 2 % kBlock;
    std::vector<float> send = impulse(frames, 0, 1.0f), l(frames, 0.0f), r(frames, 0.0f);
    bus.run(l, r, &send);
    // 750 ms, plus the main path's latency; the second repeat comes 750 ms later at half height.
    EXPECT_EQ(firstNonZero(l), size_t(36000 + 114));
    const size_t first = loudestAt(l);
    std::fill(l.begin(), l.begin() + 60000, 0.0f);
    const size_t second = loudestAt(l);
    EXPECT_NEAR((double) second - (double) first, 36000.0, 2.0);
}

TEST(MasterChain, FilterPositionSweepsTheCutoffs)
{
    struct Case
    {
        float position;
        float hpFreq, lpFreq; // 0: that cut stays wide open
        bool active;
    };
    const Case cases[] = {
        { -1.0f, 0, 80.0f, true }, { -0.5f, 0, 1264.9111f, true }, { 1.0f, 8000.0f, 0, true },
        { 0.5f, 400.0f, 0, true }, { 0.01f, 0, 0, false },
    };
    for (const auto& c : cases)
    {
        Bus bus;
        bus.state->filterPos.jump(c.position);
        bus.state->filterRes.jump(0.7f);
        bus.state->limitOn = false;
        bus.chain->prepare(48000.0, kBlock);
        std::vector<float> noise(8 * kBlock);
        for (size_t i = 0; i < noise.size(); ++i)
            noise[i] = (float) std::sin(i * 0.37) * (float) std::cos(i * 0.011) * 0.5f;
        auto l = noise, r = noise;
        bus.run(l, r);
        EXPECT_EQ(bus.chain->filterActive(), c.active) << c.position;

        // The same signal through a channel filter with those cutoffs, 114 frames earlier.
        corvel::ChannelFilter reference;
        corvel::ChannelFilter::Settings s;
        if (c.hpFreq > 0)
        {
            s.hpFreq = c.hpFreq;
            s.hpRes = 0.7f;
        }
        if (c.lpFreq > 0)
        {
            s.lpFreq = c.lpFreq;
            s.lpRes = 0.7f;
        }
        reference.design(s, 48000.0f);
        for (size_t i = 0; i + 114 < l.size(); ++i)
        {
            float x = noise[i], y = noise[i];
            if (c.active)
                reference.process(x, y);
            ASSERT_NEAR(l[i + 114], x, 1e-6f) << c.position << " frame " << i;
        }
    }
}

TEST(MasterChain, ClipperShapes)
{
    struct Case
    {
        float softness, ceilingDb, in, out;
    };
    const float half = std::pow(10.0f, -6.0f / 20.0f);
    const Case cases[] = {
        { 0.0f, 0.0f, 0.5f, 0.5f }, // hard: straight up to the ceiling
        { 0.0f, 0.0f, 1.0f, 1.0f },   { 0.0f, 0.0f, 1.5f, 1.0f },    { 0.0f, 0.0f, -3.0f, -1.0f },
        { 0.0f, -6.0f, 0.9f, half },  { 1.0f, 0.0f, 0.0f, 0.0f },    // fully soft: bends from 0 ...
        { 1.0f, 0.0f, 1.0f, 0.75f },  { 1.0f, 0.0f, 2.0f, 1.0f },    // ... up to twice the ceiling
        { 1.0f, 0.0f, -5.0f, -1.0f }, { 0.35f, 0.0f, 0.65f, 0.65f }, // the knee
        { 0.35f, 0.0f, 1.35f, 1.0f },
    };
    for (const auto& c : cases)
    {
        Clipper clipper;
        clipper.configure(true, 0.0f, c.ceilingDb, c.softness, 48000.0);
        EXPECT_NEAR(clipper.shape(c.in), c.out, 1e-6f) << "softness " << c.softness << " in " << c.in;
    }
}

TEST(MasterChain, ClipperPassesQuietSignalAndClipsLoudOne)
{
    struct Case
    {
        float amplitude, driveDb;
        double expectedPeak, tolerance;
    };
    // Quiet: the wet path is the dry path 18 frames late. Loud: held near the ceiling (the
    // band-limited clip rings a little above it).
    for (const auto& c : { Case{ 0.25f, 0.0f, 0.25, 0.002 }, Case{ 0.5f, 12.0f, 1.0, 0.12 } })
    {
        Clipper clipper;
        clipper.configure(true, c.driveDb, 0.0f, 0.0f, 48000.0);
        clipper.reset();
        const auto in = sine(440.0, 48000.0, 4800, c.amplitude);
        std::vector<float> out(in.size());
        double worst = 0, peak = 0;
        for (size_t i = 0; i < in.size(); ++i)
        {
            float l = in[i], r = -in[i];
            clipper.process(l, r);
            out[i] = l;
            if (i > 100)
            {
                peak = std::max(peak, (double) std::abs(l));
                worst = std::max(worst, (double) std::abs(l - in[i - Clipper::kLatency] * (c.driveDb == 0 ? 1 : 0)));
            }
        }
        EXPECT_NEAR(peak, c.expectedPeak, c.tolerance) << c.amplitude;
        if (c.driveDb == 0.0f)
            EXPECT_LT(worst, 0.01) << "wet path lines up with the dry one";
        else
            EXPECT_NEAR(clipper.overshootDb(), 5.98f, 0.05f) << "2.0 into a 1.0 ceiling";
    }
}

TEST(MasterChain, ClipperFadesOutOverFiveMilliseconds)
{
    Bus bus;
    bus.state->clipOn = true;
    bus.state->clipDriveDb.jump(12.0f);
    bus.state->limitOn = false;
    bus.chain->prepare(48000.0, kBlock);
    auto l = sine(200.0, 48000.0, 8 * kBlock, 0.5f), r = l;
    auto before = l;
    bus.run(l, r);
    EXPECT_GT(amplitudeAt(l, 200.0, 48000.0, 512), 0.9) << "driven into the ceiling";

    bus.state->clipOn = false;
    l = before;
    r = before;
    bus.run(l, r);
    // 240 frames after the switch the output is the plain (delayed) signal.
    for (size_t i = 240 + 114 + 2; i < l.size(); ++i)
        ASSERT_NEAR(l[i], before[i - 114], 1e-6f) << i;
    EXPECT_GT(std::abs(l[130] - before[130 - 114]), 0.05f) << "still partly clipped just after the switch";
}

TEST(MasterChain, GainComputerReductionCurveAndRatioFloor)
{
    struct Case
    {
        float ratio, thresholdDb, levelDb, settledDb;
    };
    const Case cases[] = {
        { 2.0f, -20.0f, -10.0f, -5.0f }, { 2.0f, -20.0f, -20.0f, -0.375f }, // inside the 6 dB knee
        { 2.0f, -20.0f, -24.0f, 0.0f },  { 1.0f, -40.0f, 0.0f, 0.0f },
        { 0.5f, -40.0f, 0.0f, 0.0f },    // below 1 counts as 1
        { 50.0f, -20.0f, 0.0f, -19.0f }, // held at 20:1
    };
    for (const auto& c : cases)
    {
        GainComputer gc;
        gc.configure(true, c.thresholdDb, c.ratio, 1.0f, 50.0f, 0.0f, 1.0f, 48000.0);
        const float level = std::pow(10.0f, c.levelDb / 20.0f);
        float g = 1;
        for (int i = 0; i < 48000; ++i)
            g = gc.gain(level, -level);
        EXPECT_NEAR(toDb(g), c.settledDb, 1e-3) << c.ratio << ":1 at " << c.levelDb;
    }

    GainComputer off;
    off.configure(false, -40.0f, 10.0f, 1.0f, 50.0f, 0.0f, 1.0f, 48000.0);
    EXPECT_EQ(off.duck(1.0f, 1.0f), 1.0f);
}

TEST(MasterChain, CompressorAtRatioBelowOneLeavesTheMixAlone)
{
    auto render = [](bool on, float ratio) {
        Bus bus;
        bus.state->compOn = on;
        bus.state->compRatio.jump(ratio);
        bus.state->compThresholdDb.jump(-30.0f);
        bus.state->limitOn = false;
        auto l = sine(300.0, 48000.0, 40 * kBlock, 0.5f), r = l;
        bus.run(l, r);
        return l;
    };
    EXPECT_EQ(render(true, 0.5f), render(false, 3.0f));
    EXPECT_LT(amplitudeAt(render(true, 4.0f), 300.0, 48000.0, 4800), 0.2);
}

TEST(MasterChain, ReverbStopsOnceItsTailFallsSilentAndWakesOnSignal)
{
    Bus bus;
    bus.state->reverbDecay.jump(0.0f); // 200 ms
    bus.state->limitOn = false;
    const size_t frames = 48000 * 4 - 48000 * 4 % kBlock;
    auto send = sine(500.0, 48000.0, (int) frames, 0.8f);
    std::fill(send.begin() + 4800, send.end(), 0.0f);
    std::vector<float> l(frames, 0.0f), r(frames, 0.0f);
    EXPECT_TRUE(bus.chain->reverbIdle());

    // Block by block: the reverb stays awake while its tail is above -120 dBFS, then sleeps.
    std::vector<float> silence(kBlock, 0.0f);
    size_t sleptAt = 0;
    float tailAtSleep = 1;
    for (size_t at = 0; at < frames; at += kBlock)
    {
        bus.chain->configure(*bus.state, kBlock, 120.0);
        bus.chain->processSends(silence.data(), silence.data(), send.data() + at, send.data() + at, l.data() + at,
                                r.data() + at, kBlock);
        if (! sleptAt && bus.chain->reverbIdle())
        {
            sleptAt = at;
            tailAtSleep = 0;
            for (size_t i = at; i < at + kBlock; ++i)
                tailAtSleep = std::max(tailAtSleep, std::abs(l[i]));
        }
    }
    ASSERT_GT(sleptAt, size_t(4800));
    EXPECT_LT(tailAtSleep, 1e-6f);
    EXPECT_GT(std::abs(l[sleptAt - kBlock * 8]), 0.0f) << "tail kept until then";
    EXPECT_EQ(firstNonZero(std::vector<float>(l.begin() + (long) sleptAt + kBlock, l.end())),
              frames - sleptAt - kBlock);

    auto wake = impulse(kBlock, 0, 1.0f);
    std::vector<float> ol(kBlock, 0.0f), orr(kBlock, 0.0f);
    bus.chain->processSends(silence.data(), silence.data(), wake.data(), wake.data(), ol.data(), orr.data(), kBlock);
    EXPECT_FALSE(bus.chain->reverbIdle());
}

TEST(MasterChain, LoneHitStillEchoesWithSmallDeviceBlocks)
{
    // One hit, then silence on the buses: both sends must stay awake until their echo is out.
    for (bool toReverb : { false, true })
    {
        auto chain = std::make_unique<MasterChain>();
        auto state = std::make_unique<MasterState>();
        state->reverbSize.jump(0.0f);
        chain->prepare(48000.0, 32);
        std::vector<float> hit(32, 0.0f), silence(32, 0.0f), l(32), r(32);
        hit[0] = 1.0f;
        float loudest = 0.0f;
        for (int block = 0; block < 48000 / 32; ++block)
        {
            std::fill(l.begin(), l.end(), 0.0f);
            std::fill(r.begin(), r.end(), 0.0f);
            const float* bus = block == 0 ? hit.data() : silence.data();
            chain->configure(*state, 32, 120.0);
            chain->processSends(toReverb ? silence.data() : bus, toReverb ? silence.data() : bus,
                                toReverb ? bus : silence.data(), toReverb ? bus : silence.data(), l.data(), r.data(),
                                32);
            for (float v : l)
                loudest = std::max(loudest, std::abs(v));
        }
        EXPECT_GT(loudest, 0.01f) << (toReverb ? "reverb" : "delay");
    }
}

TEST(MasterChain, DecayingTailsNeverProduceDenormalsEvenWithoutFlushToZero)
{
#if defined(__SSE__)
    const unsigned callerCsr = _mm_getcsr();
    _mm_setcsr(callerCsr & ~0x8040u); // no flush-to-zero, no denormals-are-zero
#endif
    Bus bus;
    auto& s = *bus.state;
    s.filterPos.jump(-0.4f);
    s.filterRes.jump(0.9f);
    s.delayFeedback.jump(0.9f);
    s.eqLpFreq.jump(3000.0f);
    s.eqLowGainDb.jump(3.0f);
    s.reverbDecay.jump(1.0f);
    s.clipOn = true;
    s.clipDriveDb.jump(6.0f);
    s.compOn = true;
    s.compReleaseMs.jump(40.0f); // quick releases reach the denormal range within the test
    s.scReleaseMs.jump(20.0f);
    const size_t frames = 48000 * 12 - 48000 * 12 % kBlock;
    auto send = sine(220.0, 48000.0, (int) frames, 0.9f);
    std::fill(send.begin() + 24000, send.end(), 0.0f);
    auto l = send, r = send;
    bus.run(l, r, &send);
    bus.run(l, r, &send, true);

    size_t subnormals = 0;
    for (size_t i = 0; i < frames; ++i)
        subnormals += std::fpclassify(l[i]) == FP_SUBNORMAL || std::fpclassify(r[i]) == FP_SUBNORMAL;
    EXPECT_EQ(subnormals, 0u);
    EXPECT_NE(std::fpclassify(bus.chain->compressor().envelopeDb), FP_SUBNORMAL);

    // The render block drives the ducker outside the chain, block by block.
    auto& ducker = bus.chain->sidechain();
    for (size_t at = 0; at < frames; at += kBlock)
    {
        bus.chain->configure(s, kBlock, 120.0);
        for (size_t i = at; i < at + kBlock; ++i)
            ducker.duck(send[i], send[i]);
    }
    EXPECT_NE(std::fpclassify(ducker.envelopeDb), FP_SUBNORMAL);
#if defined(__SSE__)
    EXPECT_EQ(_mm_getcsr() & 0x8040u, 0u) << "the caller's floating-point mode is restored";
    _mm_setcsr(callerCsr);
#endif
}
