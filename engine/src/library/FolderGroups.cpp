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

bool isSeparator(char c) { return c == '/' || c == '\\'; }

/** A network share's server ("//server"): it carries its own root, like a drive. */
bool isShareRoot(const std::string& c) { return c.size() > 2 && c[0] == '/' && c[1] == '/'; }

bool isRootComponent(const std::string& c) { return isDrive(c) || isShareRoot(c); }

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

void groupFolders(const std::vector<Folder>& folders, const std::vector<size_t>& group, size_t known, size_t depth,
                  std::vector<std::string>& out)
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

std::vector<std::string> splitPath(std::string_view path) { return splitAtAny(path, "/\\"); }

std::string joinPath(const std::vector<std::string>& components, size_t n)
{
    n = std::min(n, components.size());
    std::string out;
    for (size_t i = 0; i < n; ++i)
    {
        if (! (i == 0 && isRootComponent(components[0])))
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
        // "//server/share/..." (a network share, also written with backslashes) keeps its double slash, so the group still
        // names the share rather than a folder "/server" at the root.
        if (p.size() > 1 && isSeparator(p[0]) && isSeparator(p[1]))
            parts[0] = "//" + parts[0];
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

std::vector<std::string> foldersToAdopt(const std::vector<std::string>& rowPaths,
                                        const std::vector<std::string>& folderPrefixes, std::string_view profile)
{
    const std::string profilePrefix = profile.empty() ? std::string{} : std::string(profile) + "/";
    std::vector<std::string> inProfile, elsewhere;
    for (const std::string& path : rowPaths)
    {
        const auto under = [&path](const std::string& prefix) {
            return ! prefix.empty() && path.compare(0, prefix.size(), prefix) == 0;
        };
        if (std::any_of(folderPrefixes.begin(), folderPrefixes.end(), under))
            continue;
        (under(profilePrefix) ? inProfile : elsewhere).push_back(path);
    }
    if (inProfile.empty() && elsewhere.empty())
        return {};

    // The profile's depth counts its pieces at "/", empty ones too, less the root's: C:/Users/mia
    // is 3 deep and /home/mia 2, so folders inside it are adopted two levels below it.
    size_t depth = size_t(std::count(profile.begin(), profile.end(), '/')) + 1;
    if (! profile.empty() && profile.front() == '/')
        --depth;
    std::vector<std::string> adopted = folderGroups(inProfile, depth + 2);
    for (std::string& folder : folderGroups(elsewhere, 3))
        adopted.push_back(std::move(folder));
    return adopted;
}
} // namespace corvel::library
