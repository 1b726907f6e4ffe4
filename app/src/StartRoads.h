#pragma once
// Which start-up road a start takes, read from the environment: the roads that do one job and
// end, and the hooks that drive a job from start-up, run on their own beside a running copy.

#include <functional>

namespace corvel
{
/** Reads an environment variable: its value, or null when it is not set. */
using EnvironmentReader = std::function<const char*(const char*)>;
const char* processEnvironment(const char* name);

/** Whether this start runs on its own instead of handing over to a copy already running with
    the same app-data folder: CORVEL_SECOND_INSTANCE (any value, the empty one too); the dry run
    (CORVEL_AI_DRY) and the prompt dump (CORVEL_PROMPT_DUMP), which do their job and quit; and
    the hooks whose job a running copy never asked for: the tagger bench (CORVEL_TAG_BENCH), the
    RENDER page's render (CORVEL_RENDER), the CREATE panel's (CORVEL_CREATE_RENDER) and the
    master bounce (CORVEL_BOUNCE). */
bool startsOnItsOwn(const EnvironmentReader& read = processEnvironment);
} // namespace corvel
