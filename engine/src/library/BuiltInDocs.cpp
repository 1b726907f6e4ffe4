#include "corvel/library/BuiltInDocs.h"

#include "DocText.h"
#include "corvel/library/Sheets.h"

#include <algorithm>

namespace corvel::library
{
namespace
{
constexpr std::string_view kGenrePrefix = "genres/";
constexpr std::string_view kRolePrefix = "prompts/roles/";
constexpr std::string_view kDocSuffix = ".md";

std::string_view findNamed(std::string_view prefix, std::string_view name)
{
    if (name.empty())
        return {};
    std::string path;
    path.reserve(prefix.size() + name.size() + kDocSuffix.size());
    path.append(prefix).append(name).append(kDocSuffix);
    return findDoc(path);
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}
} // namespace

std::string_view findDoc(std::string_view path)
{
    for (const EmbeddedDoc& doc : kEmbeddedDocs)
        if (std::string_view(doc.path) == path)
            return { doc.text, doc.size };
    return {};
}

std::string_view genreSheet(std::string_view genre) { return findNamed(kGenrePrefix, genre); }

std::string_view roleFile(std::string_view role) { return findNamed(kRolePrefix, role); }

std::vector<std::string> genreSheetNames()
{
    std::vector<std::string> names;
    for (const EmbeddedDoc& doc : kEmbeddedDocs)
    {
        const std::string_view path(doc.path);
        if (path.size() > kGenrePrefix.size() + kDocSuffix.size() && startsWith(path, kGenrePrefix)
            && endsWith(path, kDocSuffix))
            names.emplace_back(path.substr(kGenrePrefix.size(), path.size() - kGenrePrefix.size() - kDocSuffix.size()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string promptBody(std::string_view doc)
{
    size_t lineStart = 0;
    while (lineStart < doc.size())
    {
        const size_t newline = doc.find('\n', lineStart);
        const size_t lineEnd = newline == std::string_view::npos ? doc.size() : newline;
        if (doctext::trim(doc.substr(lineStart, lineEnd - lineStart)) == "---")
        {
            if (newline == std::string_view::npos)
                return {};
            return std::string(doctext::trim(doc.substr(newline)));
        }
        lineStart = lineEnd + 1;
    }
    return std::string(doctext::trim(doc));
}

std::string fillTemplate(std::string text, const TemplateFields& fields)
{
    for (const auto& [name, value] : fields)
    {
        const std::string token = "{" + name + "}";
        size_t at = text.find(token);
        while (at != std::string::npos)
        {
            text.replace(at, token.size(), value);
            at = text.find(token, at + value.size());
        }
    }
    return text;
}
} // namespace corvel::library
