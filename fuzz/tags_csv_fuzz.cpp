// Arbitrary bytes as "tags.csv", as a spreadsheet may leave it: every row read must write and
// read back as itself.

#include "corvel/library/SampleIndex.h"
#include "corvel/library/TagsCsv.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto rows = corvel::library::readTagsCsv(text);
    const auto written = corvel::library::writeTagsCsv(rows);
    if (corvel::library::writeTagsCsv(corvel::library::readTagsCsv(written)) != written)
        __builtin_trap();
    corvel::library::SampleIndex::fromCsv(text);
    return 0;
}
