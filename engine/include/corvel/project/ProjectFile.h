#pragma once
// The ".corvel" project document: its text, and opening and saving it safely. Message thread only.

#include "corvel/session/SceneGrid.h"
#include "corvel/session/SessionData.h"

#include <juce_core/juce_core.h>

namespace corvel::project
{
/** The document text; the same project always gives the same text. "scenes" is left out when
    `grid` is null or still fresh. */
juce::String toJson(const SessionData& session, const SceneGrid* grid);

/** On failure `error` holds one line for the musician and `out` and `grid` are untouched. A
    document without a "scenes" object gives the fresh grid. */
bool fromJson(const juce::String& text, SessionData& out, juce::String& error, SceneGrid* grid);

bool load(const juce::File& file, SessionData& out, juce::String& error, SceneGrid* grid);

/** Copies an existing file to "<name>.bak" first, then writes through a temporary file that
    replaces the target, so a failed save never damages the old project. */
bool save(const juce::File& file, const SessionData& session, juce::String& error, const SceneGrid* grid);

/** The backup beside `file`: its whole file name followed by ".bak". */
juce::File backupFileFor(const juce::File& file);
} // namespace corvel::project
