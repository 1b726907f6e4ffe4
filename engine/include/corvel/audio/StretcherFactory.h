#pragma once

#include "corvel/audio/Stretcher.h"

#include <memory>

namespace corvel
{
/** A resampler for engine 1 (Pitch); the time-stretcher, as engine 0, for every other value. */
std::unique_ptr<IStretcher> makeStretcher(int32_t sampleRate, const StretchParams& params);

/** The settings a stretcher made for these params will report: engines other than 1 count as 0. */
StretchSettings wantedStretchSettings(int32_t sampleRate, const StretchParams& params);
} // namespace corvel
