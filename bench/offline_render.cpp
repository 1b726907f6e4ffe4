// Speed of the offline player render as a multiple of real time: a 1-bar and an 8-bar loop of a
// synthesised drum-and-tone sample at 120 BPM and 48 kHz, on the resampler (Pitch) and through
// Rubber Band, in 512-frame blocks. The audio time counted is everything the render plays:
// pre-roll, the wait for the bar, the settle passes, the chain delay and the loop itself.
//
//   build/bench/bench_offline_render

#include "BenchTiming.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/render/PlayerRender.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace
{
using namespace corvel;

constexpr double kRate = 48000.0;
constexpr double kBar = kRate * 2.0; // 120 BPM
constexpr int kRuns = 3;

/** Eight bars of a kick on every beat over a soft chord, so the stretcher has real work. */
SamplePtr drumLoop()
{
    const int frames = (int) (8 * kBar);
    std::vector<float> left((size_t) frames), right((size_t) frames);
    for (int i = 0; i < frames; ++i)
    {
        const double t = double(i % 24000) / kRate;
        const double kick = std::exp(-t * 30.0) * std::sin(6.2831853 * 55.0 * t);
        const double chord = 0.1 * (std::sin(6.2831853 * 220.0 * i / kRate) + std::sin(6.2831853 * 277.2 * i / kRate));
        left[(size_t) i] = float(0.7 * kick + chord);
        right[(size_t) i] = float(0.7 * kick - chord);
    }
    return std::make_shared<const SampleData>("bench", "/bench/loop.wav", left, right, (float) kRate);
}

SessionData session(int bars, bool rubberBand)
{
    SessionData s;
    s.bpm = 120.0;
    s.players.resize(24);
    PlayerSettings& p = s.players[0];
    p.mode = kLoop;
    p.sampleBpm = rubberBand ? 110.0f : 120.0f; // the stretcher has to change the tempo
    p.loopLengthBarsX100 = bars * 100;
    p.pitchMode = ! rubberBand;
    p.engine = rubberBand ? kRubberBand : kPitch;
    p.delaySend = 0.3f;
    p.reverbSend = 0.2f;
    return s;
}

/** Frames the render plays for a loop of `bars`: pre-roll and the wait (2 bars), the settle
    passes and the loop. */
double playedFrames(int bars)
{
    const double loop = bars * kBar;
    const double settle = loop * std::max(1.0, std::ceil(2.0 * kBar / loop));
    return 2.0 * kBar + settle + loop;
}
} // namespace

int main()
{
    const SamplePtr sample = drumLoop();
    std::printf("%-12s %5s %12s %12s\n", "engine", "bars", "best ms", "x real time");
    for (const bool rubberBand : { false, true })
        for (const int bars : { 1, 8 })
        {
            const SessionData s = session(bars, rubberBand);
            double best = 1e300;
            bool ok = true;
            for (int run = 0; run < kRuns; ++run)
                best = std::min(best,
                                corvel::bench::millis([&] { ok = ok && corvel::renderPlayerAudio(s, 0, sample).ok; }));
            const double audioMs = playedFrames(bars) / kRate * 1000.0;
            std::printf("%-12s %5d %12.1f %12.1f%s\n", rubberBand ? "RubberBand" : "Pitch", bars, best, audioMs / best,
                        ok ? "" : "  (render failed)");
        }
    std::printf("peak memory %.1f MB\n", corvel::bench::peakMemoryMb());
    return 0;
}
