// Arbitrary bytes as "recent-projects.txt", read with the limits the File menu reads it with.

#include "FuzzFiles.h"
#include "corvel/io/SmallText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto file = corvel::fuzz::writeInput("recent-projects.txt", data, size);
    if (corvel::io::readRecentProjects(file).size() > corvel::io::kRecentProjectsKept)
        __builtin_trap();
    return 0;
}
