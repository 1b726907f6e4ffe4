#include "corvel/audio/StretcherFactory.h"

#include "corvel/audio/PlayerState.h"
#include "corvel/audio/ResampleStretcher.h"
#include "corvel/audio/SignalsmithStretcher.h"

namespace corvel
{
namespace
{
// Bungee, Rubber Band's own value and anything unknown all play through the time-stretcher.
StretchParams substituted(const StretchParams& params)
{
    StretchParams p = params;
    if (p.engine != kPitch)
        p.engine = kSignalsmith;
    return p;
}
} // namespace

std::unique_ptr<IStretcher> makeStretcher(int32_t sampleRate, const StretchParams& params)
{
    if (params.engine == kPitch)
        return std::make_unique<ResampleStretcher>(sampleRate, params);
    return std::make_unique<SignalsmithStretcher>(sampleRate, substituted(params));
}

StretchSettings wantedStretchSettings(int32_t sampleRate, const StretchParams& params)
{
    return stretchSettingsFor(sampleRate, substituted(params));
}
} // namespace corvel
