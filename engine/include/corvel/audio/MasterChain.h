#pragma once

#include "corvel/audio/ChannelFilter.h"
#include "corvel/audio/Clipper.h"
#include "corvel/audio/GainComputer.h"
#include "corvel/audio/Limiter.h"
#include "corvel/audio/PlateReverb.h"
#include "corvel/audio/StereoDelay.h"

#include <array>
#include <cstdint>
#include <vector>

namespace corvel
{
struct MasterState;

/** The master bus: the delay and plate reverb sends, then filter, clipper, compressor, lookahead
    limiter and master volume. Audio thread only, except prepare, which runs while no block renders.
    Every stage runs under flushed denormals, so decaying tails cost no more than signal. */
class MasterChain
{
public:
    MasterChain();

    /** Sizes every ring for the rate (allocates). */
    void prepare(double rate, int maxBlock);

    /** Start of every block, before the players render: takes over this block's settings. */
    void configure(MasterState& state, int frames, double bpm) noexcept;

    /** Runs the delay and reverb on their send buses and adds their returns to the mix. A send
        effect that has gone quiet is skipped until its bus carries something again. */
    void processSends(const float* delayL, const float* delayR, const float* reverbL, const float* reverbR, float* outL,
                      float* outR, int frames) noexcept;

    /** The insert stages over the mix, in place. The click (added after the chain, delayed by
        latency() so it lines up with the music) and the take copy (the mix without the click) are
        optional: pass null. */
    void processMain(MasterState& state, float* outL, float* outR, const float* clickL, const float* clickR, int frames,
                     float* takeL, float* takeR) noexcept;

    /** Frames by which the main path delays the mix: the limiter's lookahead plus the clipper's
        fixed 18, whether or not they are on (114 at 48000 Hz, 106 at 44100 Hz). This is the whole
        figure: the click's delay and the recorders' compensation use it as it is, adding nothing. */
    int latency() const { return limiterStage.lookahead() + Clipper::kLatency; }

    /** The ducker's gain computer, driven by the render block from the sidechain bus. */
    GainComputer& sidechain() { return sidechainComputer; }

    bool filterActive() const { return filterOn; }
    bool delayIdle() const { return delayAsleep; }
    bool reverbIdle() const { return reverbAsleep; }
    const StereoDelay& delay() const { return delayLine; }
    const PlateReverb& reverb() const { return plate; }
    const Clipper& clipper() const { return clipStage; }
    const GainComputer& compressor() const { return compressorComputer; }
    const Limiter& limiter() const { return limiterStage; }
    double sampleRate() const { return rate; }
    int32_t blockSize() const { return maxFrames; }

private:
    ChannelFilter filter;
    bool filterOn = false;
    StereoDelay delayLine;
    PlateReverb plate;
    float delayReturn = 1.0f, reverbReturn = 1.0f;
    GainComputer sidechainComputer, compressorComputer;
    Clipper clipStage;
    Limiter limiterStage;
    // A send effect sleeps once its bus and its output have stayed silent for as long as its
    // lines take to empty; sleeping on the first quiet block would swallow a lone hit's echo.
    bool delayAsleep = true, reverbAsleep = true;
    int64_t delayQuietFrames = 0, reverbQuietFrames = 0;
    std::vector<float> bypassL, bypassR;
    int bypassIndex = 0;
    double rate = 48000.0;
    int32_t maxFrames = 512;
    // What the stages were last configured from (every setting they read, and the tempo).
    using Settings = std::array<double, 40>;
    Settings lastSettings{};
    bool configured = false;

    static Settings settingsOf(const MasterState& m, double bpm);
};
} // namespace corvel
