// Arbitrary bytes as "samples-served.txt", read from its end as the library reads it.

#include "FuzzFiles.h"
#include "corvel/io/SmallText.h"
#include "corvel/library/ServedHistory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file = corvel::fuzz::writeInput("samples-served.txt", data, size);
    // A small window, so that inputs of a few hundred bytes already cut into the file.
    const std::string tail = corvel::io::readTail(file, 64);
    if (tail.size() > 64 || tail.size() > size
        || std::string_view(reinterpret_cast<const char*>(data) + size - tail.size(), tail.size()) != tail)
        __builtin_trap();
    if (corvel::library::parseServed(tail).size() > corvel::library::kServedHistoryLimit)
        __builtin_trap();
    return 0;
}
