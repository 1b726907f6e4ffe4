#pragma once
// The texts of paths as the library keys and compares them. They live with io, below the audio
// engine, so a decoded sample carries the same key the library gives its file.

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

namespace corvel::library
{
/** Whether a row's path can name a file here: not empty, and valid UTF-8. JUCE names files by
    text, so bytes that are not UTF-8 (a Latin-1 name in a table from elsewhere) would name some
    other file or none; such a row is kept as it is and left out of whatever opens its file. */
bool isUsablePath(std::string_view path);

/** How many of the rows' paths are not usable (isUsablePath). */
template <typename Rows>
int countUnusablePaths(const Rows& rows)
{
    int count = 0;
    for (const auto& row : rows)
        count += isUsablePath(row.path) ? 0 : 1;
    return count;
}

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
