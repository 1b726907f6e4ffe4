#include "corvel/audio/ResampleStretcher.h"
#include "corvel/audio/SignalsmithStretcher.h"
#include "corvel/audio/StretcherFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using corvel::SignalsmithStretcher;
using corvel::StretchParams;

// Records what the stretcher asks of its processor; outputs a ramp so ring order shows.
struct ProcessorLog
{
    int block = 0, interval = 0, channels = 0;
    bool split = true;
    int transposeCalls = 0, formantCalls = 0, baseCalls = 0, resets = 0;
    float transpose = 0, tonality = -1, formant = 0, base = -1;
    bool compensate = false;
    std::vector<int> inputs, outputs;
    float nextValue = 0;
};

class RecordingProcessor final : public corvel::StretchProcessor
{
public:
    RecordingProcessor(ProcessorLog& l, int inLatency, int outLatency) : log(l), inLat(inLatency), outLat(outLatency) {}
    void configure(int channels, int block, int interval, bool split) override
    {
        log.channels = channels;
        log.block = block;
        log.interval = interval;
        log.split = split;
    }
    void reset() override { ++log.resets; }
    void process(const float* const*, int m, float* const* out, int e) override
    {
        log.inputs.push_back(m);
        log.outputs.push_back(e);
        for (int i = 0; i < e; ++i)
            out[0][i] = out[1][i] = log.nextValue++;
    }
    void setTransposeFactor(float f, float t) override
    {
        ++log.transposeCalls;
        log.transpose = f;
        log.tonality = t;
    }
    void setFormantFactor(float f, bool c) override
    {
        ++log.formantCalls;
        log.formant = f;
        log.compensate = c;
    }
    void setFormantBase(float b) override
    {
        ++log.baseCalls;
        log.base = b;
    }
    int inputLatency() const override { return inLat; }
    int outputLatency() const override { return outLat; }

private:
    ProcessorLog& log;
    int inLat, outLat;
};

StretchParams params(double stretch, int block = 4096, int interval = 1024)
{
    StretchParams p;
    p.engine = 0;
    p.stretch = stretch;
    p.sigBlock = block;
    p.sigInterval = interval;
    return p;
}

std::unique_ptr<SignalsmithStretcher> make(ProcessorLog& log, const StretchParams& p, int inLat = 0, int outLat = 0)
{
    return std::make_unique<SignalsmithStretcher>(48000, p, std::make_unique<RecordingProcessor>(log, inLat, outLat));
}

TEST(SignalsmithStretcher, ConfiguresTwoChannelsWithBlockAndInterval)
{
    struct Case
    {
        int sigBlock, sigInterval, block, interval;
    };
    const Case cases[]
        = { { 0, 0, 5760, 1440 }, { 32, 8, 64, 16 }, { 4096, 1024, 4096, 1024 }, { 2048, 0, 5760, 1440 } };
    for (const auto& c : cases)
    {
        ProcessorLog log;
        auto s = make(log, params(1.0, c.sigBlock, c.sigInterval));
        EXPECT_EQ(log.channels, 2);
        EXPECT_FALSE(log.split);
        EXPECT_EQ(log.block, c.block) << c.sigBlock;
        EXPECT_EQ(log.interval, c.interval) << c.sigInterval;
        EXPECT_EQ(s->settings(), (corvel::StretchSettings{ 48000, 0, c.sigBlock, c.sigInterval, -1 }));
    }
}

TEST(SignalsmithStretcher, FirstParamsApplyEverythingThenOnlyBeyondTolerance)
{
    ProcessorLog log;
    auto p = params(1.0);
    p.pitch = 1.5;
    p.sigFormant = 12.0f;
    p.sigFormantComp = true;
    auto s = make(log, p);
    EXPECT_EQ(log.transposeCalls, 1);
    EXPECT_FLOAT_EQ(log.transpose, 1.5f);
    EXPECT_EQ(log.formantCalls, 1);
    EXPECT_FLOAT_EQ(log.formant, 2.0f);
    EXPECT_TRUE(log.compensate);
    EXPECT_EQ(log.baseCalls, 1);
    EXPECT_FLOAT_EQ(log.base, 0.0f);

    struct Step
    {
        double pitch;
        float tonality, formant, base;
        bool comp;
        int transposes, formants, bases;
    };
    // clang-format off
    const Step steps[] = {
        { 1.5 + 5e-7, 0.0f, 12.0f, 0.0f, true, 1, 1, 1 },      // all within tolerance
        { 1.5 + 2e-6, 0.0f, 12.0f, 0.0f, true, 2, 1, 1 },      // pitch moved
        { 1.5 + 2e-6, 0.00005f, 12.00005f, 0.0005f, true, 2, 1, 1 },
        { 1.5 + 2e-6, 0.5f, 12.0f, 0.0f, true, 3, 1, 1 },      // tonality moved
        { 1.5 + 2e-6, 0.5f, 12.0f, 0.0f, false, 3, 2, 1 },     // compensation flag
        { 1.5 + 2e-6, 0.5f, 12.0f, 200.0f, false, 3, 2, 2 },   // base moved
    };
    // clang-format on
    for (const auto& st : steps)
    {
        p.pitch = st.pitch;
        p.sigTonality = st.tonality;
        p.sigFormant = st.formant;
        p.sigFormantBase = st.base;
        p.sigFormantComp = st.comp;
        s->setParams(p);
        EXPECT_EQ(log.transposeCalls, st.transposes) << st.pitch << " " << st.tonality;
        EXPECT_EQ(log.formantCalls, st.formants);
        EXPECT_EQ(log.baseCalls, st.bases);
    }
}

TEST(SignalsmithStretcher, CarryKeepsTheLongRunRatio)
{
    ProcessorLog log;
    auto s = make(log, params(0.25));
    std::vector<float> l(10), r(10);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s->push(l.data(), r.data(), 10), 10);
    EXPECT_EQ(log.outputs, (std::vector<int>{ 2, 3, 2, 3, 2, 3 }));
    EXPECT_EQ(s->outputAvailable(), 15);

    ProcessorLog half;
    auto h = make(half, params(0.5));
    std::vector<float> big(4096);
    EXPECT_EQ(h->push(big.data(), big.data(), 5000), 4096);
    EXPECT_EQ(h->outputAvailable(), 2048);
}

TEST(SignalsmithStretcher, AFullRingRefusesInputWithoutDriftingTheRatio)
{
    // Pushes of 1000 frames at stretch 1.37 fill the ring now and then; the voice pulls less
    // than it pushes, so refusals and partial takes happen. Output must still equal input × stretch.
    ProcessorLog log;
    auto s = make(log, params(1.37));
    std::vector<float> in(1000), out(900);
    long long taken = 0, pulled = 0;
    int refused = 0; // pushes refused or taken only in part
    for (int i = 0; i < 400; ++i)
    {
        const int t = s->push(in.data(), in.data(), 1000);
        refused += t < 1000;
        taken += t;
        pulled += s->pull(out.data(), out.data(), i % 3 == 0 ? 900 : 300);
    }
    EXPECT_GT(refused, 10);
    const long long produced = pulled + s->outputAvailable();
    EXPECT_NEAR(static_cast<double>(produced), static_cast<double>(taken) * 1.37, 1.0);
    // The ring hands frames out in the order the processor made them.
    EXPECT_EQ(static_cast<long long>(log.nextValue), produced);
    s->pull(out.data(), out.data(), 1);
    EXPECT_EQ(static_cast<long long>(out[0]), pulled);
}

TEST(SignalsmithStretcher, QueriesFollowTheStretch)
{
    struct Case
    {
        double stretch;
        int wanted;
        int inToOut1000;
        int outToIn1000;
        double ratio;
        int buffered;
    };
    // latencies 100 in, 60 out; buffered = 100 + (60 + 0) / stretch
    // clang-format off
    const Case cases[] = {
        { 0.05, 4096, 50, 20000, 20.0, 1300 },
        { 20.0, 205, 20000, 50, 0.05, 103 },
        { 0.5, 4096, 500, 2000, 2.0, 220 },
        { 0.0, 4096, 0, 1000, 1.0, 160 },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        ProcessorLog log;
        auto s = make(log, params(c.stretch), 100, 60);
        EXPECT_EQ(s->inputWanted(), c.wanted) << c.stretch;
        EXPECT_EQ(s->inputToOutput(1000), c.inToOut1000) << c.stretch;
        EXPECT_EQ(s->outputToInput(1000), c.outToIn1000) << c.stretch;
        EXPECT_DOUBLE_EQ(s->ratio(), c.ratio);
        EXPECT_EQ(s->framesBuffered(), c.buffered) << c.stretch;
    }
}

TEST(SignalsmithStretcher, PrimeCoversTheLatenciesAndLeavesTheRingEmpty)
{
    ProcessorLog log;
    auto s = make(log, params(2.0), 3000, 5000);
    std::vector<float> l(4096, 1.0f), r(4096, 1.0f);
    corvel::primeStretcher(*s, l.data(), r.data(), 4096);
    long long in = 0, out = 0;
    for (size_t i = 0; i < log.inputs.size(); ++i)
    {
        in += log.inputs[i];
        out += log.outputs[i];
    }
    EXPECT_GE(in, 3000);
    EXPECT_GE(out, 5000);
    EXPECT_EQ(s->outputAvailable(), 0);
    EXPECT_EQ(s->totalLatency(), 3000 * 2 + 5000);
    EXPECT_EQ(s->framesBuffered(), s->outputToInput(s->totalLatency()));

    s->reset();
    EXPECT_EQ(log.resets, 1);
    EXPECT_EQ(s->outputAvailable(), 0);
}

TEST(StretcherFactory, PitchResamplesAndEveryOtherEngineStretchesAsEngineZero)
{
    for (int engine : { 0, 2, 3, 9 })
    {
        auto p = params(1.0, 2048, 512);
        p.engine = engine;
        auto s = corvel::makeStretcher(44100, p);
        ASSERT_NE(dynamic_cast<SignalsmithStretcher*>(s.get()), nullptr) << engine;
        EXPECT_EQ(s->settings(), (corvel::StretchSettings{ 44100, 0, 2048, 512, -1 }));
        EXPECT_EQ(corvel::wantedStretchSettings(44100, p), s->settings());
    }
    auto p = params(1.0, 2048, 512);
    p.engine = 1;
    auto s = corvel::makeStretcher(44100, p);
    EXPECT_NE(dynamic_cast<corvel::ResampleStretcher*>(s.get()), nullptr);
    EXPECT_EQ(s->settings(), (corvel::StretchSettings{ 44100, 1, -1, -1, -1 }));
}
} // namespace
