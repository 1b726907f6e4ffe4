#pragma once
// The routing tables and the MIDI map share one file form: a JSON object written with CR LF line ends
// through a ".tmp" sibling that then replaces the table in one rename.

#include <juce_core/juce_core.h>

namespace corvel::ui::routing
{
/** The app-data folder's child of that name; an invalid file when there is no app-data folder. */
juce::File tableFile(const char* name);

/** Writes the object as JSON text. False, with the old table left whole, when it fails. */
bool saveTable(const juce::File& target, const juce::var& root);

/** The parsed object, or a void var when the file is missing or holds no JSON object (a
    refused table is named in the log). */
juce::var loadTable(const juce::File& source);
} // namespace corvel::ui::routing
