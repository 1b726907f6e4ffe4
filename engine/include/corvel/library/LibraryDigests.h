#pragma once
// The prompt digests of the library as the producer calls them: from the whole library.

#include "corvel/library/LibraryDigest.h"
#include "corvel/library/TagLibrary.h"

namespace corvel::library
{
inline std::string libraryDigest(const ui::TagLibrary& library) { return libraryDigest(library.index()); }
inline std::string wideDigest(const ui::TagLibrary& library, const UserVocab& vocab)
{
    return wideDigest(library.index(), vocab);
}
inline std::string instrumentLines(const ui::TagLibrary& library, const std::vector<int>& instruments)
{
    return instrumentLines(library.index(), instruments);
}
inline std::string crateSheet(const ui::TagLibrary& library, const std::vector<int>& instruments,
                              const UserVocab& vocab)
{
    return crateSheet(library.index(), instruments, vocab);
}
} // namespace corvel::library
