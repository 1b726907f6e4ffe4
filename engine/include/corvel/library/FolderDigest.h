#pragma once
// The producer's list of the musician's library folders and the packs one level inside them,
// with how many samples each holds: packs whose names share a word with the brief come first,
// then the fullest. The model may answer one of the names, and the picker then favours the
// samples under it. Paths use "/" only, as the library keeps them.

#include "corvel/library/SampleTags.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::library
{
struct LibraryFolder
{
    std::string name;   // "Folder" or "Folder/Pack", at most 48 bytes
    std::string prefix; // the path of the samples it holds, ending in "/"
    int32_t count = 0;
    int32_t matches = 0; // brief words found in the name
    float score = 0.0f;  // each found word adds 1 / the number of entries holding it

    bool operator==(const LibraryFolder& o) const
    {
        return name == o.name && prefix == o.prefix && count == o.count && matches == o.matches && score == o.score;
    }
};

/** The ranked folders and packs that hold rows, at most `limit` of them (none below 1). */
std::vector<LibraryFolder> libraryFolders(const std::vector<SampleTags>& rows, const std::vector<std::string>& folders,
                                          int limit, const std::vector<std::string>& briefWords);

/** "  name: count" per entry, joined by line feeds, none after the last. */
std::string formatLibraryFolders(const std::vector<LibraryFolder>& entries);

/** The text cut to at most 48 bytes without splitting a character, trailing blanks dropped. */
std::string folderLabel(std::string text);

/** For each brief word, whether it equals a lower-cased word of the name. */
std::vector<bool> folderWordHits(const std::string& name, const std::vector<std::string>& briefWords);

/** The path lies inside the folder (its prefix is not empty and begins the path). */
bool isUnderFolder(std::string_view path, const LibraryFolder& folder);
} // namespace corvel::library
