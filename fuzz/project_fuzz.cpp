// Arbitrary bytes as a ".corvel" project with its scene grid: a copied or damaged project must
// give a refusal or a project, never a crash or a runaway.

#include "corvel/project/ProjectFile.h"
#include "corvel/project/ScenesJson.h"
#include "corvel/project/SessionJson.h"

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
        // A project that opened saves and opens again, its text exactly what JUCE prints for
        // its tree.
        const auto saved = corvel::project::toJson(session, &grid);
        auto tree = corvel::project::sessionToJson(session);
        if (! corvel::project::isFreshGrid(grid))
            tree.getDynamicObject()->setProperty("scenes", corvel::project::scenesToJson(grid));
        if (saved != juce::JSON::toString(tree))
            __builtin_trap();
        corvel::SessionData again;
        corvel::SceneGrid gridAgain;
        if (! corvel::project::fromJson(saved, again, error, &gridAgain))
            __builtin_trap();
    }
    return 0;
}
