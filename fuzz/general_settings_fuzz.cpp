// Arbitrary bytes as "general.json", read as at start-up.

#include "FuzzFiles.h"
#include "corvel/app/GeneralSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    corvel::fuzz::writeInput("general.json", data, size);
    corvel::GeneralSettings s;
    s.load();
    if (s.gridIndex < 0 || s.gridIndex > 5)
        __builtin_trap();
    return 0;
}
