#pragma once
// Finding the folders that hold a set of samples, so that rows lying under none of the library's
// folders get folders of their own. Works on Windows ("C:/...") and Linux ("/home/...") paths.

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
} // namespace corvel::library
