#include "corvel/audio/SampleData.h"

#include "corvel/audio/SampleHeader.h"

#include "corvel/library/Paths.h"
#include "corvel/platform/Platform.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace corvel
{
namespace
{
std::atomic<int64_t> memoryLimit{ -1 };

/** Whether `bytes` more could be had right now, asked without throwing: the vectors that follow
    would otherwise end the process with an uncaught allocation failure. */
bool canAllocate(int64_t bytes)
{
    const int64_t limit = memoryLimit.load();
    if (limit >= 0 && bytes > limit)
        return false;
    if (uint64_t(bytes) > uint64_t(SIZE_MAX))
        return false;
    void* probe = std::malloc(size_t(bytes));
    if (probe == nullptr)
        return false;
    std::free(probe);
    return true;
}

juce::String quoted(const juce::File& file) { return "\"" + file.getFileName() + "\""; }
} // namespace

SampleData::SampleData(std::string name_, std::string path_, std::vector<float> left_, std::vector<float> right_, float rate)
    : name(std::move(name_)),
      path(std::move(path_)),
      left(std::move(left_)),
      right(std::move(right_)),
      sampleRate(rate),
      numFrames(int32_t(left.size()))
{
    jassert(left.size() == right.size());
    const size_t n = std::min(left.size(), right.size());
    float p = 0.0f;
    for (size_t i = 0; i < n; ++i)
        p = std::max(p, std::max(std::abs(left[i]), std::abs(right[i])));
    peak = p;
}

std::shared_ptr<const SampleData> SampleData::load(const juce::File& file)
{
    juce::String ignored;
    return load(file, ignored);
}

std::shared_ptr<const SampleData> SampleData::load(const juce::File& file, juce::String& failure)
{
    failure.clear();
    // JUCE's readers trust their headers; one they cannot survive never reaches them.
    const auto header = file.existsAsFile() ? checkSampleHeader(file) : SampleHeaderCheck{};
    if (!header.decodable)
    {
        failure = couldNotDecodeMessage(file);
        return {};
    }
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader(file.existsAsFile() ? formats.createReaderFor(file) : nullptr);
    if (reader == nullptr)
    {
        failure = "could not open " + quoted(file) + " as audio — try a WAV, AIFF, FLAC or Ogg file";
        return {};
    }
    if (reader->lengthInSamples <= 0 || reader->numChannels < 1)
    {
        failure = quoted(file) + " holds no audio — pick another sample";
        return {};
    }
    if (reader->numChannels > unsigned(kMaxSampleChannels))
    {
        failure = couldNotDecodeMessage(file);
        return {};
    }

    // The frame count is settled before anything is allocated, so a huge file is cut to the cap
    // and one that still does not fit says so instead of ending the program.
    const int64_t frames = std::min<int64_t>(framesToRead(reader->lengthInSamples, header), kMaxFrames);
    if (!canAllocate(frames * 2 * int64_t(sizeof(float))))
    {
        failure = "not enough memory to load " + quoted(file) + " — try a shorter sample or close other programs";
        return {};
    }

    std::vector<float> left(size_t(frames), 0.0f);
    std::vector<float> right(size_t(frames), 0.0f);
    const bool stereo = reader->numChannels >= 2;
    float* channels[2] = { left.data(), right.data() };
    // Straight into the two kept channels: any further channels are skipped by the reader, and
    // no third buffer doubles the memory a long file needs.
    if (!reader->read(channels, stereo ? 2 : 1, 0, int(frames)))
    {
        failure = "could not read " + quoted(file) + " to the end — the file may be damaged";
        return {};
    }
    if (!stereo)
        right = left;

    const float rate = float(reader->sampleRate);
    reader.reset();

    const juce::String fullPath = file.getFullPathName();
    return std::make_shared<SampleData>(platform::fileStemOf(fullPath).toStdString(), library::pathKey(fullPath),
                                        std::move(left), std::move(right), rate);
}

namespace testing
{
void limitSampleMemory(int64_t bytes) { memoryLimit.store(bytes); }
} // namespace testing
} // namespace corvel
