#include "corvel/io/FolderEntries.h"

#include "corvel/io/Utf8Text.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace corvel::platform
{
namespace
{
using FolderId = std::pair<dev_t, ino_t>;

struct OpenFolder
{
    explicit OpenFolder(const juce::File& folder)
        : dir(folder.getFullPathName().isEmpty() ? nullptr : ::opendir(folder.getFullPathName().toRawUTF8()))
    {
    }
    ~OpenFolder()
    {
        if (dir != nullptr)
            ::closedir(dir);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    DIR* dir;
};

/** Reads the open folder's entries into `out`, each folder's identity beside it in `ids`; false
    when `shouldStop` cut it short. */
bool readEntries(const juce::File& folder, DIR* dir, FolderEntries& out, std::vector<FolderId>* ids,
                 const std::function<bool()>& shouldStop)
{
    const int fd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir))
    {
        if (shouldStop && shouldStop())
            return false;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        bool valid = false;
        const auto text = io::decodeUtf8(name, std::strlen(name), &valid);
        if (! valid)
        {
            ++out.leftOut;
            continue;
        }
        struct stat info
        {
        };
        if (::fstatat(fd, name, &info, 0) != 0)
            continue; // gone meanwhile, or a link that leads nowhere
        if (S_ISREG(info.st_mode))
            out.files.push_back(folder.getChildFile(text));
        else if (S_ISDIR(info.st_mode))
        {
            out.folders.push_back(folder.getChildFile(text));
            if (ids != nullptr)
                ids->emplace_back(info.st_dev, info.st_ino);
        }
    }
    return true;
}
} // namespace

FolderEntries readFolder(const juce::File& folder)
{
    FolderEntries entries;
    const OpenFolder open(folder);
    if (open.dir == nullptr)
        return entries;
    entries.opened = true;
    readEntries(folder, open.dir, entries, nullptr, {});
    return entries;
}

std::vector<juce::File> filesUnder(const juce::File& folder, int& leftOut, const std::function<bool()>& shouldStop)
{
    leftOut = 0;
    std::vector<juce::File> files;
    struct stat info
    {
    };
    if (folder.getFullPathName().isEmpty() || ::stat(folder.getFullPathName().toRawUTF8(), &info) != 0
        || ! S_ISDIR(info.st_mode))
        return files;
    std::set<FolderId> visited{ { info.st_dev, info.st_ino } };
    std::vector<juce::File> waiting{ folder };
    while (! waiting.empty())
    {
        if (shouldStop && shouldStop())
            break;
        const juce::File next = std::move(waiting.back());
        waiting.pop_back();
        const OpenFolder open(next);
        if (open.dir == nullptr)
            continue; // unreadable for this user: its files are not there for Corvel either
        FolderEntries entries;
        std::vector<FolderId> ids;
        const bool whole = readEntries(next, open.dir, entries, &ids, shouldStop);
        leftOut += entries.leftOut;
        for (auto& file : entries.files)
            files.push_back(std::move(file));
        if (! whole)
            break;
        // In reverse, so the folders are taken up in the order they were read.
        for (size_t i = entries.folders.size(); i-- > 0;)
            if (visited.insert(ids[i]).second)
                waiting.push_back(std::move(entries.folders[i]));
    }
    return files;
}
} // namespace corvel::platform
