#pragma once
// A look at a sample file's header before JUCE decodes it. JUCE 7.0.5's WAV and AIFF readers
// trust their headers: a frame too large for their read buffer loops forever, some fields are
// divided by without a check, and a claimed length is allocated however small the file is. The
// walk below follows the same chunks JUCE's readers will, and refuses what they cannot survive.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace corvel
{
/** More channels than this are refused; no sample Corvel plays has them. */
inline constexpr int kMaxSampleChannels = 64;

struct SampleHeaderCheck
{
    /** False: the header describes nothing JUCE could decode safely ("could not decode …"). */
    bool decodable = true;
    /** The whole frames the file's bytes hold after the header (for FLAC and Ogg, the most any
        stream of its size could hold); -1 for a file that is none of these. */
    int64_t framesHeld = -1;
};

/** How many of the `claimed` frames to read. A file cut short keeps its header's length, the
    missing end silent, so that marks placed on it stay where they were; a header claiming more
    than four times what the file holds (a streamed WAV's "unknown" length, a crafted one) is
    read only as far as the file goes. */
int64_t framesToRead(int64_t claimed, const SampleHeaderCheck& check);

SampleHeaderCheck checkSampleHeader(const juce::File& file);

/** The same for a stream positioned at the file's start; `totalBytes` is the file's size. */
SampleHeaderCheck checkSampleHeader(juce::InputStream& in, int64_t totalBytes);

/** The "could not decode …" line for a refused file. */
juce::String couldNotDecodeMessage(const juce::File& file);
} // namespace corvel
