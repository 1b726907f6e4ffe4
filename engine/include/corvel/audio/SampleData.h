#pragma once
// A decoded sample and how it is cut. Both are immutable once shared, so the audio thread and any
// view read them without a lock; the hand-over rings bring old ones back to be freed off the
// audio thread.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace corvel
{
struct SampleData
{
    /** Four hours at 48 kHz: longer files load their first this-many frames. */
    static constexpr int64_t kMaxFrames = 691200000;

    std::string name; // file name without its extension
    std::string path; // full path, backslashes as "/"
    std::vector<float> left;
    std::vector<float> right; // a copy of left for a mono file
    float sampleRate = 0.0f;
    int32_t numFrames = 0;
    float peak = 0.0f; // largest absolute value over both channels

    /** Moves the buffers in (they must be the same length), then counts frames and finds the peak. */
    SampleData(std::string name, std::string path, std::vector<float> left, std::vector<float> right, float sampleRate);

    /** Decodes a WAV, AIFF, FLAC or Ogg Vorbis file whole. Empty on failure, with `failure` set to
        a lower-case sentence for the musician. */
    static std::shared_ptr<const SampleData> load(const juce::File& file, juce::String& failure);
    static std::shared_ptr<const SampleData> load(const juce::File& file);
};

using SamplePtr = std::shared_ptr<const SampleData>;

/** Slice starts as ascending fractions of the sample's length (0 the first frame, 1 the end). */
struct SliceSet
{
    std::vector<float> points;
};

using SliceSetPtr = std::shared_ptr<SliceSet>;

namespace testing
{
/** Makes sample loading act as if only `bytes` could be allocated for the decoded channels
    (negative: no limit), so the out-of-memory path can be tested. */
void limitSampleMemory(int64_t bytes);
} // namespace testing
} // namespace corvel
