// The folder listing JUCE's core module is built with (see FolderListing.h): the system's
// listing with every entry whose name is not well-formed UTF-8 passed over.

#include "corvel/io/Utf8Sequence.h"

#include <cstring>
#include <dirent.h>

extern "C" struct dirent* corvelReaddirUtf8Only(DIR* dir)
{
    for (;;)
    {
        struct dirent* entry = readdir(dir);
        if (entry == nullptr || corvel::io::isWellFormedUtf8({ entry->d_name, std::strlen(entry->d_name) }))
            return entry;
    }
}
