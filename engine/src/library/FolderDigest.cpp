#include "corvel/library/FolderDigest.h"

#include "corvel/library/Picks.h"
#include "corvel/library/Tokens.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

namespace corvel::library
{
namespace
{
constexpr size_t kLabelBytes = 48;
} // namespace

std::string folderLabel(std::string text)
{
    if (text.size() <= kLabelBytes)
        return text;
    size_t cut = kLabelBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    text.resize(cut);
    while (! text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    return text;
}

std::vector<bool> folderWordHits(const std::string& name, const std::vector<std::string>& briefWords)
{
    const TokenList tokens = tokenize(name);
    std::vector<bool> hits(briefWords.size(), false);
    for (size_t i = 0; i < briefWords.size(); ++i)
        hits[i] = std::any_of(tokens.begin(), tokens.end(), [&](const Token& t) { return t.second == briefWords[i]; });
    return hits;
}

namespace
{
// A listed folder as the digest counts it: its name, its prefix, its rows and its packs' rows.
struct Listed
{
    std::string name, prefix;
    int count = 0;
    std::unordered_map<std::string_view, int> packs; // views into the rows' paths
    std::string_view lastPack;                       // the previous row's pack, most often this one's
    int* lastCount = nullptr;
};

// The listed folders whose prefix a row's path begins with, found without trying every folder
// on every row: a prefix ends in "/", so only the lengths that some prefix has and at which the
// path has a "/" are looked up, each as one hash lookup.
class FolderFinder
{
public:
    explicit FolderFinder(const std::vector<Listed>& listed)
    {
        for (size_t f = 0; f < listed.size(); ++f)
        {
            byPrefix[listed[f].prefix].push_back(f);
            if (std::find(lengths.begin(), lengths.end(), listed[f].prefix.size()) == lengths.end())
                lengths.push_back(listed[f].prefix.size());
        }
    }

    template <typename Fn>
    void forEachFolderOf(std::string_view path, Fn&& fn) const
    {
        for (const size_t length : lengths)
            if (length <= path.size() && path[length - 1] == '/')
                if (const auto at = byPrefix.find(path.substr(0, length)); at != byPrefix.end())
                    for (const size_t f : at->second)
                        fn(f);
    }

private:
    std::unordered_map<std::string_view, std::vector<size_t>> byPrefix; // views into the listed prefixes
    std::vector<size_t> lengths;
};
} // namespace

std::vector<LibraryFolder> libraryFolders(const std::vector<SampleTags>& rows, const std::vector<std::string>& folders,
                                          int limit, const std::vector<std::string>& briefWords)
{
    if (limit < 1)
        return {};
    std::vector<Listed> listed;
    for (std::string path : folders)
    {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        const size_t slash = path.rfind('/');
        std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.empty())
            continue;
        listed.push_back({ std::move(name), path + "/", 0, {}, {}, nullptr });
    }

    // One pass over the rows for every folder at once.
    const FolderFinder finder(listed);
    for (const SampleTags& row : rows)
        finder.forEachFolderOf(row.path, [&](size_t f) {
            Listed& folder = listed[f];
            ++folder.count;
            const size_t packEnd = row.path.find('/', folder.prefix.size());
            if (packEnd == std::string::npos || packEnd == folder.prefix.size())
                return;
            const auto pack = std::string_view(row.path).substr(folder.prefix.size(), packEnd - folder.prefix.size());
            if (folder.lastCount == nullptr || pack != folder.lastPack)
            {
                folder.lastCount = &folder.packs[pack];
                folder.lastPack = pack;
            }
            ++*folder.lastCount;
        });

    std::vector<LibraryFolder> entries;
    std::vector<std::vector<bool>> hits;
    for (const Listed& folder : listed)
    {
        if (folder.count == 0)
            continue;
        const std::map<std::string_view, int> packs(folder.packs.begin(), folder.packs.end()); // byte order
        entries.push_back({ folderLabel(folder.name), folder.prefix, folder.count, 0, 0.0f });
        hits.push_back(folderWordHits(folder.name, briefWords));
        for (const auto& [pack, packCount] : packs)
        {
            const std::string packName(pack);
            entries.push_back(
                { folderLabel(folder.name + "/" + packName), folder.prefix + packName + "/", packCount, 0, 0.0f });
            hits.push_back(folderWordHits(packName, briefWords));
        }
    }

    for (size_t w = 0; w < briefWords.size(); ++w)
    {
        const auto holders = std::count_if(hits.begin(), hits.end(), [w](const std::vector<bool>& h) { return h[w]; });
        if (holders == 0)
            continue;
        const float share = 1.0f / float(holders);
        for (size_t e = 0; e < entries.size(); ++e)
            if (hits[e][w])
            {
                ++entries[e].matches;
                entries[e].score += share;
            }
    }

    std::stable_sort(entries.begin(), entries.end(), [](const LibraryFolder& a, const LibraryFolder& b) {
        if (a.score != b.score)
            return a.score > b.score;
        if (a.count != b.count)
            return a.count > b.count;
        return a.name < b.name;
    });
    if (entries.size() > size_t(limit))
        entries.resize(size_t(limit));
    return entries;
}

std::string formatLibraryFolders(const std::vector<LibraryFolder>& entries)
{
    std::string out;
    for (const LibraryFolder& e : entries)
        out.append(out.empty() ? "" : "\n").append("  ").append(e.name).append(": ").append(std::to_string(e.count));
    return out;
}

bool isUnderFolder(std::string_view path, const LibraryFolder& folder)
{
    return isUnderFolder(path, std::make_pair(folder.name, folder.prefix));
}
} // namespace corvel::library
