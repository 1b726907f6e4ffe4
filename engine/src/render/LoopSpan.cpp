#include "corvel/audio/PlayerState.h"
#include "corvel/audio/Stretcher.h"
#include "corvel/render/PlayerRender.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
LoopSpan loopSpan(const PlayerState& state, const SampleData& sample, const std::vector<Note>& notes, double bpm,
                  double sampleRate)
{
    LoopSpan span;
    const double tempo = std::max(20.0, bpm);
    const double perBar = 60.0 / tempo * sampleRate * 4.0;
    if (! (perBar >= 1.0))
        return span;

    const int32_t mode = state.mode.load();
    if (! notes.empty() && (mode != kLoop || state.loopFollowsRoll.load()))
    {
        const int32_t set = state.seqLengthBarsX100.load();
        span.bars = (set > 0 ? set / 100.0 * 4.0 : notes::lengthFor(notes)) / 4.0;
        span.fromRoll = span.fixedBars = true;
    }
    else if (mode == kLoop && state.loopLengthBarsX100.load() >= 1)
    {
        span.bars = state.loopLengthBarsX100.load() / 100.0;
        span.fixedBars = true;
    }
    else
    {
        const auto [start, end] = state.playRange(sample.numFrames, sample.sampleRate);
        const double perOutput = stretchRatio(state.stretchParams(tempo, sample.sampleRate, sampleRate, 0.0f));
        span.frames = perOutput > 1e-9 && start < end ? double(end - start) / perOutput : 0.0;
        span.bars = span.frames / perBar;
    }
    if (span.fixedBars)
        span.frames = span.bars * perBar;
    return span;
}

double settleFrames(const LoopSpan& span, int mode, double samplesPerBar)
{
    if (! (span.fromRoll || mode == kLoop) || ! (span.frames > 0.0))
        return 0.0;
    return span.frames * std::max(1.0, std::ceil(2.0 * samplesPerBar / span.frames));
}
} // namespace corvel
