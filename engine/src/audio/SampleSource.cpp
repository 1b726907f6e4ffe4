#include "corvel/audio/SampleSource.h"

#include "CompressedSources.h"

#include "corvel/io/SmallText.h"
#include "corvel/platform/RegularFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>

namespace corvel
{
namespace
{
juce::String quoted(const juce::File& file) { return "\"" + file.getFileName() + "\""; }

juce::String cannotOpen(const juce::File& file)
{
    return "could not open " + quoted(file) + " as audio — try a WAV, AIFF, FLAC or Ogg file";
}

/** Why a file that cannot even be opened is no sample: what stands at its name, in a few words
    ("a folder", "a named pipe, not a file"), never a guess at its audio. */
juce::String unopenedMessage(const juce::File& file)
{
    const auto problem = platform::readingProblem(file);
    if (problem == "missing" || problem.isEmpty()) // empty: it was there a moment ago
        return quoted(file) + " is gone — pick it again from its folder";
    if (problem == "a folder, not a file")
        return quoted(file) + " is a folder — pick a sample file inside it";
    return quoted(file) + " is " + problem;
}

/** WAV and AIFF, once their headers are known to be safe for JUCE's readers. */
class JuceSource : public SampleSource
{
public:
    JuceSource(std::unique_ptr<juce::AudioFormatReader> r, const SampleHeaderCheck& header) : reader(std::move(r))
    {
        channels = int(reader->numChannels);
        sampleRate = reader->sampleRate;
        frames = framesToRead(reader->lengthInSamples, header);
    }

    int read(float* const* dest, int numDest, int count) override
    {
        const int n = int(std::min<int64_t>(count, frames - position));
        if (n <= 0)
            return 0;
        if (! reader->read(dest, std::min(numDest, channels), position, n))
            return -1;
        position += n;
        return n;
    }

private:
    std::unique_ptr<juce::AudioFormatReader> reader;
    int64_t position = 0;
};

enum class Decoder
{
    juce,
    flac,
    vorbis,
};

Decoder decoderFor(juce::AudioFormat& format)
{
    if (dynamic_cast<juce::FlacAudioFormat*>(&format) != nullptr)
        return Decoder::flac;
    if (dynamic_cast<juce::OggVorbisAudioFormat*>(&format) != nullptr)
        return Decoder::vorbis;
    return Decoder::juce;
}
} // namespace

std::unique_ptr<SampleSource> openSampleSource(const juce::File& file, juce::String& failure)
{
    SampleHeaderCheck header;
    return openSampleSource(file, header, failure);
}

std::unique_ptr<SampleSource> openSampleSource(const juce::File& file, SampleHeaderCheck& header, juce::String& failure)
{
    failure.clear();
    header = {};
    // Only a regular file: a pipe or a device in a sample's place is never read.
    auto in = io::openRegular(file);
    if (in == nullptr)
    {
        failure = unopenedMessage(file);
        return nullptr;
    }
    if (in->getTotalLength() == 0)
    {
        failure = quoted(file) + " is empty — pick another sample";
        return nullptr;
    }
    // JUCE's readers trust their headers; one they cannot survive never reaches them.
    header = checkSampleHeader(*in, in->getTotalLength());
    in.reset();
    if (! header.decodable)
    {
        failure = couldNotDecodeMessage(file);
        return nullptr;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto* format = formats.getKnownFormat(i);
        if (! format->canHandleFile(file))
            continue;
        auto stream = io::openRegular(file);
        if (stream == nullptr)
            break;
        std::unique_ptr<SampleSource> source;
        switch (decoderFor(*format))
        {
        case Decoder::flac:
            source = openFlacSource(std::move(stream));
            break;
        case Decoder::vorbis:
            source = openVorbisSource(std::move(stream));
            break;
        case Decoder::juce:
            if (std::unique_ptr<juce::AudioFormatReader> reader{ format->createReaderFor(stream.release(), true) })
            {
                if (reader->lengthInSamples <= 0 || reader->numChannels < 1)
                {
                    failure = quoted(file) + " holds no audio — pick another sample";
                    return nullptr;
                }
                if (reader->numChannels > unsigned(kMaxSampleChannels))
                {
                    failure = couldNotDecodeMessage(file);
                    return nullptr;
                }
                source = std::make_unique<JuceSource>(std::move(reader), header);
            }
            break;
        }
        if (source != nullptr)
            return source;
    }
    failure = cannotOpen(file);
    return nullptr;
}
} // namespace corvel
