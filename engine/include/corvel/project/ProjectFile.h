#pragma once
// The ".corvel" project document: its text, and opening and saving it safely. Message thread only.

#include "corvel/session/SceneGrid.h"
#include "corvel/session/SessionData.h"

#include <juce_core/juce_core.h>

#include <string>

namespace corvel::project
{
/** The document text; the same project always gives the same text. "scenes" is left out when
    `grid` is null or still fresh. It is what juce::JSON::toString prints for the document's
    tree, CR LF line ends included, written without building the tree. */
juce::String toJson(const SessionData& session, const SceneGrid* grid);

/** The same text as UTF-8 bytes (all of them ASCII). */
std::string documentText(const SessionData& session, const SceneGrid* grid);

/** On failure `error` holds one line for the musician and `out` and `grid` are untouched. A
    document without a "scenes" object gives the fresh grid. */
bool fromJson(const juce::String& text, SessionData& out, juce::String& error, SceneGrid* grid);

bool load(const juce::File& file, SessionData& out, juce::String& error, SceneGrid* grid);

/** Saves the project so that a kill or a full disk at any moment loses nothing: the new text is
    written whole into a hidden sibling first; then the file on disk becomes "<name>.bak"
    through a hidden sibling of its own and a rename; then the new text replaces the file in one
    rename. Hidden siblings an earlier save left (killed on its way) are removed first. A text
    longer than Corvel opens (kMaxProjectBytes) is refused before anything is written, with the
    reason in `error`. On success `written`, when given, gets the text. */
bool save(const juce::File& file, const SessionData& session, juce::String& error, const SceneGrid* grid,
          juce::String* written = nullptr);

/** The same for a document text already made. */
bool saveText(const juce::File& file, const std::string& text, juce::String& error);

/** True when even the shortest text the project could have is longer than Corvel opens: a
    count of its notes and players, no text made. */
bool exceedsSaveLimit(const SessionData& session, const SceneGrid* grid);

/** Removes the hidden siblings a killed save left beside `file`; saves and opens call it. */
void removeSaveLeftovers(const juce::File& file);

/** The backup beside `file`: its whole file name followed by ".bak". */
juce::File backupFileFor(const juce::File& file);
} // namespace corvel::project
