#include "corvel/audio/Stretcher.h"

#include <algorithm>
#include <cmath>

namespace corvel
{
int32_t IStretcher::totalLatency() const { return inputToOutput(inputLatency()) + outputLatency(); }

StretchSettings stretchSettingsFor(int32_t sampleRate, const StretchParams& params)
{
    StretchSettings s;
    s.sampleRate = sampleRate;
    s.engine = params.engine;
    if (params.engine == 0)
    {
        s.p1 = params.sigBlock;
        s.p2 = params.sigInterval;
        s.pitchMoves = params.pitchMoves;
    }
    return s;
}

double stretchRatio(const StretchParams& params)
{
    const double s = std::abs(params.stretch) < 1e-9 ? 1.0 : params.stretch;
    return params.engine == 1 ? params.pitch / s : 1.0 / s;
}

const char* stretchEngineName(int32_t engine)
{
    switch (engine)
    {
    case 0:
        return "Signalsmith";
    case 1:
        return "Pitch";
    case 2:
        return "Bungee";
    case 3:
        return "RubberBand";
    default:
        return "?";
    }
}

void primeStretcher(IStretcher& stretcher, float* left, float* right, int32_t frames)
{
    if (left == nullptr || right == nullptr || frames < 1)
        return;
    stretcher.prime(left, right, frames);
    for (int round = 0; round < 4096; ++round)
    {
        const int32_t want
            = std::min(frames, stretcher.outputToInput(stretcher.totalLatency()) - stretcher.framesBuffered());
        if (want < 1)
            return;
        std::fill(left, left + want, 0.0f);
        std::fill(right, right + want, 0.0f);
        if (stretcher.push(left, right, want) == 0)
            return;
    }
}
} // namespace corvel
