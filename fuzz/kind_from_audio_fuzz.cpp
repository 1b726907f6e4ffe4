// Arbitrary bytes as a file met by the library scan's kind pass, under each format's extension.

#include "FuzzFiles.h"
#include "corvel/library/KindFromAudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (const auto& extension : corvel::fuzz::sampleExtensions())
    {
        const auto file = corvel::fuzz::writeInput(("scanned" + extension).toRawUTF8(), data, size);
        corvel::library::SampleTags row;
        corvel::library::settleKindFromAudio(file, row);
    }
    return 0;
}
