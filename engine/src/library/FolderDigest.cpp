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

std::vector<LibraryFolder> libraryFolders(const std::vector<SampleTags>& rows, const std::vector<std::string>& folders,
                                          int limit, const std::vector<std::string>& briefWords)
{
    if (limit < 1)
        return {};
    std::vector<LibraryFolder> entries;
    std::vector<std::vector<bool>> hits;
    for (std::string path : folders)
    {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        const size_t slash = path.rfind('/');
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (name.empty())
            continue;
        const std::string prefix = path + "/";

        int count = 0;
        // Counted by views into the rows' paths, then put in byte order once per folder.
        std::unordered_map<std::string_view, int> packCounts;
        for (const SampleTags& row : rows)
        {
            if (row.path.compare(0, prefix.size(), prefix) != 0)
                continue;
            ++count;
            const size_t packEnd = row.path.find('/', prefix.size());
            if (packEnd != std::string::npos && packEnd > prefix.size())
                ++packCounts[std::string_view(row.path).substr(prefix.size(), packEnd - prefix.size())];
        }
        const std::map<std::string_view, int> packs(packCounts.begin(), packCounts.end()); // byte order
        if (count == 0)
            continue;

        entries.push_back({ folderLabel(name), prefix, count, 0, 0.0f });
        hits.push_back(folderWordHits(name, briefWords));
        for (const auto& [pack, packCount] : packs)
        {
            const std::string packName(pack);
            entries.push_back({ folderLabel(name + "/" + packName), prefix + packName + "/", packCount, 0, 0.0f });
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
