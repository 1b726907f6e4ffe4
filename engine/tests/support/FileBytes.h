#pragma once
// A file's bytes as they are on disk (line ends and all), for tests that check what was written.

#include <juce_core/juce_core.h>

namespace corvel::test
{
inline juce::String bytesOf(const juce::File& f)
{
    juce::MemoryBlock bytes;
    f.loadFileAsData(bytes);
    return bytes.toString();
}
} // namespace corvel::test
