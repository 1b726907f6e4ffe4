#pragma once
// The choice lists the tag editors share, and the readings of their texts.

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

namespace corvel::ui
{
/** "—" then the genres in table order: index 0 means no genre. */
juce::StringArray genreChoices();
/** "—" then the twelve roots written with sharps. */
juce::StringArray rootChoices();

/** "Db", "Eb", "Gb", "Ab", "Bb" as their sharps; every other text unchanged. */
std::string sharpRoot(const std::string& root);
/** The genre's index in genreChoices (exact match), or 0. */
int genreIndex(const std::string& genre);
/** The root's index in rootChoices after sharpRoot, or 0. */
int rootIndex(const std::string& root);

/** Pieces between every "," and ";", trimmed, empty pieces dropped, order kept. */
std::vector<std::string> parseAliases(const juce::String& text);
} // namespace corvel::ui
