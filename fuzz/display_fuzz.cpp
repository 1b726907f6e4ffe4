// Arbitrary bytes as "display.txt", of which only the first line is read.

#include "FuzzFiles.h"
#include "corvel/io/SmallText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file = corvel::fuzz::writeInput("display.txt", data, size);
    const auto line = corvel::io::readFirstLine(file, 4096);
    if (line.containsAnyOf("\r\n") || line.getNumBytesAsUTF8() > 4096 * 3)
        __builtin_trap();
    return 0;
}
