#pragma once
// Finding the folders that hold a set of samples, so that rows lying under none of the library's
// folders get folders of their own. Works on Windows ("C:/...", "//server/...") and Linux ("/home/...") paths.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::library
{
/** The components of a path, cut at slashes and backslashes, empty pieces skipped. */
std::vector<std::string> splitPath(std::string_view path);

/** The folder path of the first n components: a drive ("C:") stands bare, every other component
    follows a slash; no components give "/". */
std::string joinPath(const std::vector<std::string>& components, size_t n);

/** The folders holding the samples, split where they differ until the common folder lies at
    `depth` components or deeper, or itself holds samples. Sorted by bytes, each once. */
std::vector<std::string> folderGroups(const std::vector<std::string>& paths, size_t depth);

/** Folders for the rows that lie under none of the library's folders (prefixes ending in "/"):
    rows inside the user's profile folder (key form) are grouped two levels below it, the others
    at depth 3; profile groups first. Empty when every row has a folder. */
std::vector<std::string> foldersToAdopt(const std::vector<std::string>& rowPaths,
                                        const std::vector<std::string>& folderPrefixes, std::string_view profile);
} // namespace corvel::library
