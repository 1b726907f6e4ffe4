#pragma once
// Loop or one-shot from the sound itself, for samples whose names leave it open: the length
// decides below one and above four seconds; in between, a tail that has decayed more than 30 dB
// below the peak makes a one-shot.

#include "corvel/library/SampleTags.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <functional>

namespace corvel::library
{
struct AudioMeasure
{
    double seconds = 0.0;
    float peak = 0.0f;    // largest absolute sample value
    float tailRms = 0.0f; // over the last tenth, never less than 20 ms when the buffer is that long
};

/** The measure of `n` mono samples; all zero for no samples or a sample rate not above 0. */
AudioMeasure measureAudio(const float* samples, int64_t n, double sampleRate);

/** Opens the file (the basic formats) and settles the row's kind when it has none. A file that
    cannot be read leaves the row as it was. Decodes at most the first 12 seconds, and only for
    lengths from one to four seconds. Runs on the calling thread; `shouldStop`, when given, is
    asked between decoded chunks, and a stopped read leaves the row as it was. */
void settleKindFromAudio(const juce::File& file, SampleTags& row, const std::function<bool()>& shouldStop = {});
} // namespace corvel::library
