#pragma once
// A sample file opened for decoding, frame by frame. WAV and AIFF go through JUCE's readers once
// their headers have been checked (SampleHeader.h). FLAC and Ogg Vorbis are decoded here with
// their own libraries: JUCE's readers take the length a stream claims and fill whatever the
// stream does not hold with silence, so a few bytes claiming hours (or a tag before the stream,
// which hides it from any header check) cost gigabytes and seconds. Decoded here, a stream is as
// long as its frames.

#include "corvel/audio/SampleHeader.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>

namespace corvel
{
class SampleSource
{
public:
    virtual ~SampleSource() = default;

    int channels = 0;
    double sampleRate = 0.0;
    /** The frames to read: for WAV and AIFF the header's length as the file can hold it
        (framesToRead); for FLAC and Ogg the length the stream claims, 0 when it claims none. */
    int64_t frames = 0;
    /** FLAC or Ogg: `frames` is only a claim, and reading ends where the stream's frames end. */
    bool claimOnly = false;

    /** The next frames, at most `count`, of the first `numDest` channels (at most `channels`)
        into `dest`. Fewer than asked only at the end; -1 when the file could not be read. */
    virtual int read(float* const* dest, int numDest, int count) = 0;
};

/** Opens a regular file the way JUCE picks a reader (the format its extension names). Null with
    `failure` set to a lower-case sentence for the musician when nothing can decode it, naming
    what is wrong: the file is gone, is a folder (or a pipe, a device), is empty, or holds
    nothing a decoder reads. */
std::unique_ptr<SampleSource> openSampleSource(const juce::File& file, juce::String& failure);

/** The same, also giving the header check the source was opened with. */
std::unique_ptr<SampleSource> openSampleSource(const juce::File& file, SampleHeaderCheck& header,
                                               juce::String& failure);
} // namespace corvel
