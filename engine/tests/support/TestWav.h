#pragma once
// Small WAV files for the tests that read recordings.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace corvel::test
{
/** Writes the buffer as 24-bit PCM. */
inline bool writeWav(const juce::File& file, const juce::AudioBuffer<float>& buffer, double rate)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (! stream->openedOk())
        return false;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(stream.get(), rate, (unsigned) buffer.getNumChannels(), 24, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release();
    return writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
}

/** Writes `frames` frames of a 0.5 sine (440 Hz left, 660 Hz right) as 24-bit PCM. */
inline bool writeSineWav(const juce::File& file, double rate, int channels, int frames)
{
    juce::AudioBuffer<float> buffer(channels, std::max(frames, 1));
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample(c, i, 0.5f * (float) std::sin(6.283185307 * (c == 0 ? 440.0 : 660.0) * i / rate));
    if (frames < 1)
        buffer.setSize(channels, 0, true);
    return writeWav(file, buffer, rate);
}

} // namespace corvel::test
