// Arbitrary bytes as a sample file loaded onto a player: a damaged or crafted file gives a
// message, never a crash, a hang or gigabytes.

#include "FuzzFiles.h"
#include "corvel/audio/SampleData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Under each format's extension in turn, as a file whose extension may lie.
    for (const auto& extension : corvel::fuzz::sampleExtensions())
    {
        const auto file = corvel::fuzz::writeInput(("sample" + extension).toRawUTF8(), data, size);
        juce::String failure;
        const auto sample = corvel::SampleData::load(file, failure);
        if ((sample == nullptr) == failure.isEmpty())
            __builtin_trap();
        if (sample != nullptr && (sample->left.size() != sample->right.size() || sample->numFrames <= 0))
            __builtin_trap();
    }
    return 0;
}
