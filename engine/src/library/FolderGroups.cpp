#include "corvel/library/FolderGroups.h"

#include "corvel/library/CanonicalWords.h"

#include <algorithm>
#include <map>

namespace corvel::library
{
namespace
{
using Folder = std::vector<std::string>;

bool isDrive(const std::string& c)
{
    const auto letter = (unsigned char) (c.empty() ? 0 : c[0]);
    return c.size() == 2 && c[1] == ':' && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
}

// How many leading components all the folders share (at most `from` are already known shared).
size_t sharedDepth(const std::vector<Folder>& folders, const std::vector<size_t>& group, size_t from)
{
    size_t shortest = folders[group[0]].size();
    for (auto i : group)
        shortest = std::min(shortest, folders[i].size());
    size_t d = from;
    while (d < shortest)
    {
        const auto& c = folders[group[0]][d];
        for (auto i : group)
            if (folders[i][d] != c)
                return d;
        ++d;
    }
    return d;
}

void groupFolders(const std::vector<Folder>& folders, const std::vector<size_t>& group, size_t known,
                  size_t depth, std::vector<std::string>& out)
{
    if (group.empty())
        return;
    const size_t d = sharedDepth(folders, group, known);

    // A folder that is the common folder itself files under the empty key, which sorts first.
    std::map<std::string, std::vector<size_t>> parts;
    for (auto i : group)
        parts[folders[i].size() == d ? std::string() : folders[i][d]].push_back(i);

    if (d >= depth || parts.count(std::string()) > 0 || parts.size() == 1)
    {
        out.push_back(joinPath(folders[group[0]], d));
        return;
    }
    for (const auto& [key, part] : parts)
        groupFolders(folders, part, d + 1, depth, out);
}
} // namespace

std::vector<std::string> splitPath(std::string_view path)
{
    return splitAtAny(path, "/\\");
}

std::string joinPath(const std::vector<std::string>& components, size_t n)
{
    n = std::min(n, components.size());
    std::string out;
    for (size_t i = 0; i < n; ++i)
    {
        if (! (i == 0 && isDrive(components[0])))
            out += '/';
        out += components[i];
    }
    return out.empty() ? "/" : out;
}

std::vector<std::string> folderGroups(const std::vector<std::string>& paths, size_t depth)
{
    std::vector<Folder> folders;
    folders.reserve(paths.size());
    for (const auto& p : paths)
    {
        auto parts = splitPath(p);
        if (parts.size() < 2)
            continue;
        parts.pop_back();
        folders.push_back(std::move(parts));
    }

    std::vector<size_t> all(folders.size());
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = i;
    std::vector<std::string> out;
    groupFolders(folders, all, 0, depth, out);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}
} // namespace corvel::library
