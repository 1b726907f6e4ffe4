#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace corvel::library
{
/** The library's key of a file path: backslashes become "/", as UTF-8 bytes. */
std::string pathKey(const juce::String& path);

/** A folder as a prefix that matches whole folders only: backslashes become "/", plus a final "/". */
juce::String folderPrefix(const juce::String& folder);

/** Whether two folder paths name one folder, by the file system's rule: exact where names are
    case-sensitive (Linux), ignoring case where they are not. */
bool sameFolder(const juce::String& a, const juce::String& b);

/** The last component of a path, split at either separator; the whole text without one. */
juce::String lastPathComponent(const juce::String& path);
} // namespace corvel::library
