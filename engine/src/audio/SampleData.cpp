#include "corvel/audio/SampleData.h"

#include "corvel/audio/SampleSource.h"

#include "corvel/io/Paths.h"
#include "corvel/platform/Platform.h"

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

juce::String notEnoughMemory(const juce::File& file)
{
    return "not enough memory to load " + quoted(file) + " — try a shorter sample or close other programs";
}

int64_t bytesOf(size_t frames) { return int64_t(frames) * int64_t(sizeof(float)); }

/** A compressed stream's frames as they come: its claimed length sizes nothing, so a few bytes
    claiming hours decode to what they hold. A stream cut short keeps its claimed length with the
    missing end silent, as a cut WAV does, while the claim is no more than four times what came. */
bool decodeAsItComes(SampleSource& source, bool stereo, std::vector<float>& left, std::vector<float>& right)
{
    constexpr int kChunkFrames = 65536;
    const int64_t claimed = source.frames;
    const int64_t limit = claimed > 0 ? std::min(claimed, SampleData::kMaxFrames) : SampleData::kMaxFrames;
    const int64_t kept = stereo ? 2 : 1;
    while (int64_t(left.size()) < limit)
    {
        const size_t had = left.size();
        const int want = int(std::min<int64_t>(kChunkFrames, limit - int64_t(had)));
        if (had + size_t(want) > left.capacity())
        {
            const size_t grown
                = size_t(std::min<int64_t>(limit, int64_t(std::max(had + size_t(want), 2 * left.capacity()))));
            // The old buffers live on until their frames have moved.
            if (! canAllocate(bytesOf(grown + had) * kept))
                return false;
            left.reserve(grown);
            if (stereo)
                right.reserve(grown);
        }
        left.resize(had + size_t(want));
        if (stereo)
            right.resize(had + size_t(want));
        float* channels[2] = { left.data() + had, stereo ? right.data() + had : nullptr };
        const int got = std::max(0, source.read(channels, int(kept), want));
        left.resize(had + size_t(got));
        if (stereo)
            right.resize(had + size_t(got));
        if (got < want)
            break;
    }
    const int64_t decoded = int64_t(left.size());
    if (decoded > 0 && claimed > decoded && claimed <= 4 * decoded && claimed <= SampleData::kMaxFrames
        && canAllocate(bytesOf(size_t(claimed)) * kept * 2))
    {
        left.resize(size_t(claimed), 0.0f);
        if (stereo)
            right.resize(size_t(claimed), 0.0f);
    }
    if (left.capacity() > left.size() + left.size() / 4)
    {
        left.shrink_to_fit();
        right.shrink_to_fit();
    }
    return true;
}
} // namespace

SampleData::SampleData(std::string name_, std::string path_, std::vector<float> left_, std::vector<float> right_,
                       float rate)
    : name(std::move(name_)), path(std::move(path_)), left(std::move(left_)), right(std::move(right_)),
      sampleRate(rate), numFrames(int32_t(left.size()))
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
    const auto source = openSampleSource(file, failure);
    if (source == nullptr)
        return {};

    const bool stereo = source->channels >= 2;
    std::vector<float> left, right;
    if (source->claimOnly)
    {
        if (! decodeAsItComes(*source, stereo, left, right) || (! stereo && ! canAllocate(bytesOf(left.size()))))
        {
            failure = notEnoughMemory(file);
            return {};
        }
        if (left.empty())
        {
            failure = quoted(file) + " holds no audio — pick another sample";
            return {};
        }
    }
    else
    {
        // The frame count is settled before anything is allocated, so a huge file is cut to the
        // cap and one that still does not fit says so instead of ending the program.
        const int64_t frames = std::min<int64_t>(source->frames, kMaxFrames);
        if (! canAllocate(frames * 2 * int64_t(sizeof(float))))
        {
            failure = notEnoughMemory(file);
            return {};
        }
        left.assign(size_t(frames), 0.0f);
        right.assign(size_t(frames), 0.0f);
        float* channels[2] = { left.data(), right.data() };
        // Straight into the two kept channels: any further channels are skipped by the reader, and
        // no third buffer doubles the memory a long file needs.
        if (source->read(channels, stereo ? 2 : 1, int(frames)) != int(frames))
        {
            failure = "could not read " + quoted(file) + " to the end — the file may be damaged";
            return {};
        }
    }
    if (! stereo)
        right = left;

    const float rate = float(source->sampleRate);
    const juce::String fullPath = file.getFullPathName();
    return std::make_shared<SampleData>(platform::fileStemOf(fullPath).toStdString(), library::pathKey(fullPath),
                                        std::move(left), std::move(right), rate);
}

namespace testing
{
void limitSampleMemory(int64_t bytes) { memoryLimit.store(bytes); }
} // namespace testing
} // namespace corvel
