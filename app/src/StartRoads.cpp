#include "StartRoads.h"

#include <cstdlib>

namespace corvel
{
const char* processEnvironment(const char* name) { return std::getenv(name); }

bool startsOnItsOwn(const EnvironmentReader& read)
{
    if (read("CORVEL_SECOND_INSTANCE") != nullptr)
        return true;
    // Set and not empty, as each of these hooks is taken.
    for (const char* job : { "CORVEL_AI_DRY", "CORVEL_PROMPT_DUMP", "CORVEL_TAG_BENCH", "CORVEL_RENDER",
                             "CORVEL_CREATE_RENDER", "CORVEL_BOUNCE" })
        if (const char* value = read(job); value != nullptr && *value != 0)
            return true;
    return false;
}
} // namespace corvel
