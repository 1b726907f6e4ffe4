#pragma once
// The JSON object form of a whole session: the body of a project and of every scene cell.

#include "corvel/session/SessionData.h"

#include <juce_core/juce_core.h>

namespace corvel::project
{
/** The only text a session read refuses with. */
inline constexpr const char* kNewerVersionError = "this project was saved by a newer version of Corvel";

juce::var sessionToJson(const SessionData& session);

/** Replaces all of `out` and returns true, or, for a "version" above 1, sets `error`, leaves
    `out` alone and returns false. Values the engine would index or allocate by are brought into
    their ranges. */
bool sessionFromJson(const juce::var& object, SessionData& out, juce::String& error);
} // namespace corvel::project
