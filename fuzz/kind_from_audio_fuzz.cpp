// Arbitrary bytes as a file met by the library scan's kind pass.

#include "FuzzFiles.h"
#include "corvel/library/KindFromAudio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file = corvel::fuzz::writeInput("scanned", data, size);
    corvel::library::SampleTags row;
    corvel::library::settleKindFromAudio(file, row);
    return 0;
}
