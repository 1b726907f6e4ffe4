// Arbitrary bytes as "tags.csv", as a spreadsheet may leave it.

#include "corvel/library/SampleIndex.h"
#include "corvel/library/TagsCsv.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Every row read is written and read back as a row. (Its fields may still change once: the
    // reader takes one carriage return off each line end, inside quotes too, by design.)
    const auto rows = corvel::library::readTagsCsv(text);
    if (corvel::library::readTagsCsv(corvel::library::writeTagsCsv(rows)).size() != rows.size())
        __builtin_trap();
    corvel::library::SampleIndex::fromCsv(text);
    return 0;
}
