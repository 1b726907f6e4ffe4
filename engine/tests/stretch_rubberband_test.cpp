#include "corvel/audio/RubberBandProcessor.h"
#include "corvel/audio/SignalsmithStretcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using corvel::RubberBandPitch;
using corvel::SignalsmithStretcher;
using corvel::StretchParams;

// Players at pitch 1 stretch with the steady kind, players whose pitch moves with the moving one.
constexpr RubberBandPitch kBothKinds[] = { RubberBandPitch::steady, RubberBandPitch::moving };

const char* kindName(RubberBandPitch kind) { return kind == RubberBandPitch::steady ? "steady" : "moving"; }

// WINDOW's stored blocks for Rubber Band's standard and long window: each has its own delay,
// and each must sound at the latency it reports. A sound's edges smear over the window, and
// the long one, twice the standard, spreads a click stretched to twice its length so far that
// its loudest frame lands up to ~130 frames off (measured), where the standard stays within 20.
struct Window
{
    int block;
    int fadeSmear;      // how early the fade-in of a held tone may cross the threshold
    int clickTolerance; // where a click's loudest frame may fall around its place
};
constexpr Window kWindows[] = { { 4096, 1024, 64 }, { 16384, 2048, 192 } };

constexpr int kRate = 48000;
constexpr int kBlock = 256;

constexpr double kPi = 3.14159265358979323846;

struct Heard
{
    std::vector<float> left, right;
    int start = -1, end = -1; // first and one past the last frame above the threshold
    int latency = 0;
    long long underruns = 0;
};

std::vector<float> sine(double hz, int frames, float amp)
{
    std::vector<float> v(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        v[static_cast<size_t>(i)] = amp * static_cast<float>(std::sin(2.0 * kPi * hz * i / kRate));
    return v;
}

// Plays a 1 s sine through a primed stretcher the way a voice does: before each block push what
// the stretcher wants (the sine, then silence), then pull one block.
Heard play(RubberBandPitch kind, double stretch, double semitones, float threshold = 0.25f, int windowBlock = 4096)
{
    StretchParams p;
    p.engine = 0;
    p.sigBlock = windowBlock;
    p.stretch = stretch;
    p.pitch = std::pow(2.0, semitones / 12.0);
    SignalsmithStretcher s(kRate, p,
                           std::make_unique<corvel::RubberBandProcessor>(kRate, corvel::kPlayerRubberBandEngine, kind));
    std::vector<float> work[2] = { std::vector<float>(4096), std::vector<float>(4096) };
    corvel::primeStretcher(s, work[0].data(), work[1].data(), 4096);

    const auto src = sine(440.0, kRate, 0.5f);
    const std::vector<float> silence(4096, 0.0f);
    Heard h;
    std::vector<float> l(kBlock), r(kBlock);
    size_t fed = 0;
    for (int block = 0; block < 4 * kRate / kBlock; ++block)
    {
        while (s.outputAvailable() < kBlock)
        {
            const int want = s.inputWanted();
            const float* in = silence.data();
            int n = want;
            if (fed < src.size())
            {
                n = static_cast<int>(std::min<size_t>(static_cast<size_t>(want), src.size() - fed));
                in = src.data() + fed;
            }
            const int took = s.push(in, in, n);
            if (fed < src.size())
                fed += static_cast<size_t>(took);
        }
        s.pull(l.data(), r.data(), kBlock);
        h.left.insert(h.left.end(), l.begin(), l.end());
        h.right.insert(h.right.end(), r.begin(), r.end());
    }
    for (size_t i = 0; i < h.left.size(); ++i)
        if (std::abs(h.left[i]) > threshold)
        {
            if (h.start < 0)
                h.start = static_cast<int>(i);
            h.end = static_cast<int>(i) + 1;
        }
    h.latency = s.totalLatency();
    h.underruns = static_cast<corvel::RubberBandProcessor&>(s.processor()).underrunFrames();
    return h;
}

// The strongest frequency between 300 and 1200 Hz over the middle 80 % of the sound, in 0.25 Hz steps.
double peakHz(const Heard& h)
{
    const int trim = (h.end - h.start) / 10;
    double best = 0.0, bestHz = 0.0;
    for (double hz = 300.0; hz <= 1200.0; hz += 0.25)
    {
        const double c = 2.0 * std::cos(2.0 * kPi * hz / kRate);
        double s1 = 0.0, s2 = 0.0;
        for (int i = h.start + trim; i < h.end - trim; ++i)
        {
            const double s0 = h.left[static_cast<size_t>(i)] + c * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
        if (power > best)
        {
            best = power;
            bestHz = hz;
        }
    }
    return bestHz;
}

TEST(RubberBandStretch, StretchingToTwoSecondsKeepsThePitch)
{
    for (const auto kind : kBothKinds)
    {
        const auto h = play(kind, 2.0, 0.0);
        EXPECT_NEAR(h.end - h.start, 2 * kRate, kBlock) << kindName(kind);
        EXPECT_NEAR(peakHz(h), 440.0, 4.4) << kindName(kind);
    }
}

TEST(RubberBandStretch, TransposingAnOctaveKeepsTheLengthAndASteadyStretcherIgnoresIt)
{
    const auto h = play(RubberBandPitch::moving, 1.0, 12.0);
    EXPECT_NEAR(h.end - h.start, kRate, kBlock);
    EXPECT_NEAR(peakHz(h), 880.0, 8.8);
    // Rubber Band would rebuild its analysis (allocating) on the audio thread for a steady one.
    const auto steady = play(RubberBandPitch::steady, 1.0, 12.0);
    EXPECT_NEAR(peakHz(steady), 440.0, 4.4);
}

TEST(RubberBandStretch, AfterPrimeTheSoundArrivesOnTimeWithoutGapOrClick)
{
    for (const auto& window : kWindows)
        for (const auto kind : kBothKinds)
            for (const double stretch : { 0.5, 1.0, 2.0 })
            {
                SCOPED_TRACE(kindName(kind));
                SCOPED_TRACE(window.block);
                // The faster engine loses some level on a held tone sped up after silence, hence the low threshold.
                const auto h = play(kind, stretch, 0.0, 0.1f, window.block);
                EXPECT_EQ(h.underruns, 0) << stretch;
                EXPECT_NEAR(h.start, h.latency, window.fadeSmear) << stretch; // the fade-in smears over the window
                // Up to where the tone ends; the fade-out after it may dip as it dies away.
                const int toneEnd = std::min(h.end, h.latency + static_cast<int>(kRate * stretch));
                float worstStep = 0.0f;
                int quietRun = 0, longestQuiet = 0;
                for (size_t i = 1; i < h.left.size(); ++i)
                {
                    worstStep = std::max(worstStep, std::abs(h.left[i] - h.left[i - 1]));
                    const bool inside = static_cast<int>(i) > h.start && static_cast<int>(i) < toneEnd;
                    quietRun = inside && std::abs(h.left[i]) < 1e-3f ? quietRun + 1 : 0;
                    longestQuiet = std::max(longestQuiet, quietRun);
                }
                // A 0.5 sine at 440 Hz moves at most 0.029 per frame; silence then a jump would not.
                EXPECT_LT(worstStep, 0.08f) << stretch;
                EXPECT_LT(longestQuiet, 8) << stretch;
            }
}
} // namespace

namespace
{
// Pushes a 16-frame click every `period` input frames (the first at frame 0) through the
// stretcher in pushes of the given sizes (cycled, each capped by what the stretcher wants) and
// returns where the loudest frame near each click's expected place, j × stretch + latency, fell.
struct Clicks
{
    std::vector<int> errors; // frames late
    std::vector<float> peaks;
};

Clicks playClicks(SignalsmithStretcher& s, double stretch, int period, int count, const std::vector<int>& pushes)
{
    const int latency = s.totalLatency();
    const long long frames = static_cast<long long>(period * count * stretch) + latency + 4 * kBlock;
    std::vector<float> heard;
    std::vector<float> in(4096), l(kBlock), r(kBlock);
    long long fed = 0;
    size_t next = 0;
    while (static_cast<long long>(heard.size()) < frames)
    {
        while (s.outputAvailable() < kBlock)
        {
            const int m = std::min(s.inputWanted(), pushes[next++ % pushes.size()]);
            for (int i = 0; i < m; ++i)
                in[static_cast<size_t>(i)] = (fed + i) % period < 16 ? 1.0f : 0.0f;
            fed += s.push(in.data(), in.data(), m);
        }
        s.pull(l.data(), r.data(), kBlock);
        heard.insert(heard.end(), l.begin(), l.end());
    }
    Clicks c;
    for (int k = 0; k < count; ++k)
    {
        const long long expected = std::llround(k * period * stretch) + latency;
        long long loudest = std::max(0LL, expected - 1500);
        for (long long i = loudest; i < expected + 1500; ++i)
            if (std::abs(heard[static_cast<size_t>(i)]) > std::abs(heard[static_cast<size_t>(loudest)]))
                loudest = i;
        c.errors.push_back(static_cast<int>(loudest - expected));
        c.peaks.push_back(std::abs(heard[static_cast<size_t>(loudest)]));
    }
    return c;
}

SignalsmithStretcher makePlayerStretcher(double stretch, RubberBandPitch kind, int windowBlock = 4096)
{
    StretchParams p;
    p.engine = 0;
    p.sigBlock = windowBlock;
    p.stretch = stretch;
    p.pitchMoves = kind == RubberBandPitch::moving;
    return SignalsmithStretcher(kRate, p);
}

// Where the sound of each click falls against j × stretch + latency: the centre of its energy,
// which the window's smear moves the same way in both kinds.
double meanCentreError(SignalsmithStretcher& s, double stretch)
{
    std::vector<float> work[2] = { std::vector<float>(4096), std::vector<float>(4096) };
    corvel::primeStretcher(s, work[0].data(), work[1].data(), 4096);
    const int period = 9000, count = 12, latency = s.totalLatency();
    std::vector<float> heard, in(4096), l(kBlock), r(kBlock);
    long long fed = 0;
    while (static_cast<long long>(heard.size())
           < static_cast<long long>(period * count * stretch) + latency + 4 * kBlock)
    {
        while (s.outputAvailable() < kBlock)
        {
            const int m = s.inputWanted();
            for (int i = 0; i < m; ++i)
                in[static_cast<size_t>(i)] = (fed + i) % period < 16 ? 1.0f : 0.0f;
            fed += s.push(in.data(), in.data(), m);
        }
        s.pull(l.data(), r.data(), kBlock);
        heard.insert(heard.end(), l.begin(), l.end());
    }
    double sum = 0.0;
    for (int k = 2; k < count; ++k)
    {
        const long long expected = std::llround(k * period * stretch) + latency;
        double energy = 0.0, moment = 0.0;
        for (long long i = expected - 1500; i < expected + 1500; ++i)
        {
            const double v = double(heard[static_cast<size_t>(i)]) * heard[static_cast<size_t>(i)];
            energy += v;
            moment += v * double(i - expected);
        }
        sum += moment / energy;
    }
    return sum / (count - 2);
}

corvel::RubberBandProcessor& rubberBand(SignalsmithStretcher& s)
{
    return static_cast<corvel::RubberBandProcessor&>(s.processor());
}
} // namespace

TEST(RubberBandStretch, TheFirstSoundAfterAResetArrivesAtTheLatencyWithoutAPrime)
{
    // The voice resets its stretcher on a loop start or retrigger when no primed one waits: the
    // attack pushed first must not be lost in Rubber Band's start-up.
    struct Case
    {
        double stretch;
        bool usedBefore;
    };
    const Case cases[] = { { 1.0, false }, { 0.5, true }, { 1.0, true }, { 1.2, true }, { 2.0, true } };
    for (const auto& window : kWindows)
        for (const auto kind : kBothKinds)
            for (const auto& c : cases)
            {
                SCOPED_TRACE(kindName(kind));
                SCOPED_TRACE(window.block);
                auto s = makePlayerStretcher(c.stretch, kind, window.block);
                if (c.usedBefore)
                {
                    std::vector<float> work[2] = { std::vector<float>(4096), std::vector<float>(4096) };
                    corvel::primeStretcher(s, work[0].data(), work[1].data(), 4096);
                    playClicks(s, c.stretch, 5000, 3, { 4096 });
                    s.reset();
                }
                const auto clicks = playClicks(s, c.stretch, 48000, 2, { 4096 });
                EXPECT_NEAR(clicks.errors[0], 0, window.clickTolerance) << c.stretch << " " << c.usedBefore;
                EXPECT_GT(clicks.peaks[0], 0.3f) << c.stretch << " " << c.usedBefore;
                EXPECT_EQ(rubberBand(s).underrunFrames(), 0) << c.stretch;
            }
}

TEST(RubberBandStretch, ASteadyStretchKeepsItsDelayWithoutRetuningRubberBandOnEveryPush)
{
    // The per-push rounding carry, with pushes of every size, must neither move Rubber Band's
    // ratio on each push nor let the output drift from the reported latency over a minute.
    for (const auto kind : kBothKinds)
        for (const double stretch : { 0.8333, 1.2 })
        {
            SCOPED_TRACE(kindName(kind));
            auto s = makePlayerStretcher(stretch, kind);
            std::vector<float> work[2] = { std::vector<float>(4096), std::vector<float>(4096) };
            corvel::primeStretcher(s, work[0].data(), work[1].data(), 4096);
            const auto clicks = playClicks(s, stretch, 48000, 60, { 4096, 37, 1000, 513, 4096, 250 });
            for (size_t k = 0; k < clicks.errors.size(); ++k)
                ASSERT_NEAR(clicks.errors[k], 0, 240) << stretch << " click " << k;
            EXPECT_LE(rubberBand(s).ratioChanges(), 30) << stretch; // thousands of pushes
            EXPECT_EQ(rubberBand(s).underrunFrames(), 0) << stretch;
        }
}

TEST(RubberBandStretch, BothKindsSoundAtTheSameDelayAtPitchOne)
{
    // Only the moving kind runs the resampler with its own delay: the compensation for it must
    // not be applied to the steady kind, or a swap between them would move the loop.
    for (const auto& window : kWindows)
        for (const double stretch : { 0.5, 1.0, 1.2 })
        {
            auto steady = makePlayerStretcher(stretch, RubberBandPitch::steady, window.block);
            auto moving = makePlayerStretcher(stretch, RubberBandPitch::moving, window.block);
            EXPECT_EQ(steady.totalLatency(), moving.totalLatency()) << stretch;
            EXPECT_NEAR(meanCentreError(steady, stretch), meanCentreError(moving, stretch), 16.0)
                << stretch << " window " << window.block; // the resampler: 62
        }
}

TEST(RubberBandStretch, WindowPicksRubberBandsWindowByAThresholdAndMovesTheLatency)
{
    using corvel::RubberBandWindow;
    struct Case
    {
        int block;
        RubberBandWindow window;
    };
    const Case cases[] = {
        { 512, RubberBandWindow::standard },     { 4096, RubberBandWindow::standard },
        { 5760, RubberBandWindow::standard },    { 0, RubberBandWindow::standard }, // 0: the automatic block
        { 8064, RubberBandWindow::standard },    { 8192, RubberBandWindow::longWindow },
        { 16384, RubberBandWindow::longWindow },
    };
    for (const auto& c : cases)
        EXPECT_EQ(corvel::rubberBandWindowFor(c.block), c.window) << c.block;

    // The stretcher hands its block to the processor, so the window and its delay follow WINDOW.
    int previous = 0;
    for (const auto& window : kWindows)
    {
        auto s = makePlayerStretcher(1.0, RubberBandPitch::steady, window.block);
        EXPECT_EQ(rubberBand(s).windowInUse(), corvel::rubberBandWindowFor(window.block));
        EXPECT_GT(s.totalLatency(), previous) << window.block;
        previous = s.totalLatency();
    }
}
