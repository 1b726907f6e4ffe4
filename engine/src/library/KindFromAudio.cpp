#include "corvel/library/KindFromAudio.h"

#include "corvel/audio/SampleSource.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace corvel::library
{
namespace
{
constexpr double kMaxDecodedSeconds = 12.0;
// The highest rate real recordings use; the decode cap counts its frames at no more than this,
// so a header claiming gigahertz cannot make the cap billions of frames.
constexpr double kHighestRealRate = 768000.0;
constexpr int kChunkFrames = 8192;

// Measures mono samples as they come, so that a file never has to be held whole: the tail's
// squares are summed only once its first sample arrives.
class AudioMeasurer
{
public:
    AudioMeasurer(int64_t totalSamples, double sampleRate) : total(totalSamples), rate(sampleRate)
    {
        const auto twentyMs = int64_t(std::floor(0.02 * sampleRate));
        tail = std::max(total / 10, std::min(total, twentyMs));
    }

    void add(const float* samples, int64_t count)
    {
        for (int64_t i = 0; i < count; ++i, ++seen)
        {
            peak = std::max(peak, std::abs(samples[i]));
            if (seen >= total - tail)
                tailSquares += double(samples[i]) * double(samples[i]);
        }
    }

    AudioMeasure result() const
    {
        AudioMeasure m;
        m.seconds = double(total) / rate;
        m.peak = peak;
        m.tailRms = tail > 0 ? float(std::sqrt(tailSquares / double(tail))) : 0.0f;
        return m;
    }

private:
    int64_t total, tail = 0, seen = 0;
    double rate, tailSquares = 0.0;
    float peak = 0.0f;
};

void setKind(TagField<int32_t>& kind, int32_t value, float confidence, TagSource source)
{
    kind.value = value;
    kind.confidence = confidence;
    kind.source = source;
}
} // namespace

AudioMeasure measureAudio(const float* samples, int64_t n, double sampleRate)
{
    if (samples == nullptr || n <= 0 || ! (sampleRate > 0.0))
        return {};
    AudioMeasurer measurer(n, sampleRate);
    measurer.add(samples, n);
    return measurer.result();
}

void SampleTags::kindFromDuration(double seconds)
{
    if (kind.value || ! (seconds > 0.0))
        return;
    if (seconds < 1.0)
        setKind(kind, 1, 0.65f, TagSource::duration);
    else if (seconds > 4.0)
        setKind(kind, 0, 0.65f, TagSource::duration);
}

void SampleTags::kindFromAudio(const AudioMeasure& measure)
{
    kindFromDuration(measure.seconds);
    if (kind.value || ! (measure.seconds > 0.0))
        return;
    if (! (measure.peak >= 1.0e-4f)) // silence says nothing
        return;
    const double level = 20.0 * std::log10(std::max(double(measure.tailRms), 1.0e-9) / double(measure.peak));
    setKind(kind, level < -30.0 ? 1 : 0, 0.6f, TagSource::audio);
}

void settleKindFromAudio(const juce::File& file, SampleTags& row, const std::function<bool()>& shouldStop)
{
    if (row.kind.value)
        return;
    SampleHeaderCheck header;
    juce::String failure;
    const auto source = openSampleSource(file, header, failure);
    if (source == nullptr)
        return;
    const double rate = source->sampleRate;
    const int channels = source->channels;
    if (! (rate > 0.0) || channels <= 0 || channels > kMaxSampleChannels)
        return;
    // The decode cap, in frames: a header claiming gigahertz cannot make it billions.
    const int64_t cap = int64_t(kMaxDecodedSeconds * std::min(rate, kHighestRealRate));
    juce::AudioBuffer<float> chunk(channels, kChunkFrames);
    const float gain = 1.0f / float(channels);
    const auto mixDown = [&](int count, float* mono) {
        for (int i = 0; i < count; ++i)
        {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c)
                sum += chunk.getReadPointer(c)[i];
            mono[i] = sum * gain;
        }
    };

    if (source->claimOnly)
    {
        // A compressed stream's length is only claimed: its first seconds are decoded, and one
        // that ends inside them is as long as it turned out to be.
        std::vector<float> mono;
        for (;;)
        {
            if (shouldStop && shouldStop())
                return;
            const int want = int(std::min<int64_t>(kChunkFrames, cap - int64_t(mono.size())));
            if (want <= 0)
                break;
            const int got = std::max(0, source->read(chunk.getArrayOfWritePointers(), channels, want));
            mono.resize(mono.size() + size_t(got));
            mixDown(got, mono.data() + mono.size() - size_t(got));
            if (got < want)
                break;
        }
        if (mono.empty())
            return;
        const bool whole = int64_t(mono.size()) < cap;
        const double seconds
            = double(whole ? int64_t(mono.size()) : std::max(cap, framesToRead(source->frames, header))) / rate;
        row.kindFromDuration(seconds);
        if (row.kind.value)
            return;
        auto measure = measureAudio(mono.data(), int64_t(mono.size()), rate);
        measure.seconds = seconds;
        row.kindFromAudio(measure);
        return;
    }

    const int64_t length = source->frames;
    if (length <= 0)
        return;
    const double seconds = double(length) / rate;
    row.kindFromDuration(seconds);
    if (row.kind.value)
        return;

    // Read in chunks and mix down as they come: a file's header cannot make us hold it whole.
    const int64_t frames = std::min(cap, length);
    AudioMeasurer measurer(frames, rate);
    std::vector<float> mono(static_cast<size_t>(kChunkFrames));
    for (int64_t start = 0; start < frames; start += kChunkFrames)
    {
        if (shouldStop && shouldStop())
            return;
        const int count = int(std::min<int64_t>(kChunkFrames, frames - start));
        if (source->read(chunk.getArrayOfWritePointers(), channels, count) != count)
            return;
        mixDown(count, mono.data());
        measurer.add(mono.data(), count);
    }
    auto measure = measurer.result();
    measure.seconds = seconds; // the whole file's length, not the decoded part's
    row.kindFromAudio(measure);
}
} // namespace corvel::library
