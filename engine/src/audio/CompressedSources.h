#pragma once
// The FLAC and Ogg Vorbis decoders behind openSampleSource, over libFLAC and libvorbisfile.

#include "corvel/audio/SampleSource.h"

#include <memory>

namespace corvel
{
/** Null when the stream holds no FLAC stream information it can decode. */
std::unique_ptr<SampleSource> openFlacSource(std::unique_ptr<juce::InputStream> in);

/** Null when the stream is no Ogg Vorbis stream. */
std::unique_ptr<SampleSource> openVorbisSource(std::unique_ptr<juce::InputStream> in);
} // namespace corvel
