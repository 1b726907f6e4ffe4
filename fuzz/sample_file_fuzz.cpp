// Arbitrary bytes as a sample file loaded onto a player: a damaged or crafted file gives a
// message, never a crash, a hang or gigabytes.

#include "FuzzFiles.h"
#include "corvel/audio/SampleData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // No extension: the formats are tried in turn, as for a file whose extension lies.
    const auto file = corvel::fuzz::writeInput("sample", data, size);
    juce::String failure;
    const auto sample = corvel::SampleData::load(file, failure);
    if ((sample == nullptr) == failure.isEmpty())
        __builtin_trap();
    return 0;
}
