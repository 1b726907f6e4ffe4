// Arbitrary bytes as a ".corvel" project with its scene grid: a copied or damaged project must
// give a refusal or a project, never a crash or a runaway.

#include "corvel/project/ProjectFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(data), int(size));
    corvel::SessionData session;
    corvel::SceneGrid grid;
    juce::String error;
    if (corvel::project::fromJson(text, session, error, &grid))
    {
        // A project that opened saves and opens again.
        corvel::SessionData again;
        corvel::SceneGrid gridAgain;
        if (! corvel::project::fromJson(corvel::project::toJson(session, &grid), again, error, &gridAgain))
            __builtin_trap();
    }
    return 0;
}
