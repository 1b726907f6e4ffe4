#include "corvel/library/Tokens.h"

#include <unordered_set>

namespace corvel::library
{
namespace
{
bool isLowerLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

bool isUpperLetter(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool isSeparator(char c)
{
    return kWordSeparators.find(c) != std::string_view::npos;
}

bool isPathSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::string lowered(const std::string& word)
{
    std::string out = word;
    for (auto& c : out)
        if (isUpperLetter(c))
            c = char(c - 'A' + 'a');
    return out;
}

void pushToken(std::string& word, TokenList& out)
{
    auto lower = lowered(word);
    out.emplace_back(std::move(word), std::move(lower));
    word.clear();
}
} // namespace

void splitAtCaseChanges(const std::string& piece, TokenList& out)
{
    std::string word;
    bool afterLower = false;
    for (char c : piece)
    {
        if (afterLower && isUpperLetter(c) && ! word.empty())
            pushToken(word, out);
        afterLower = isLowerLetter(c);
        word += c;
    }
    if (! word.empty())
        pushToken(word, out);
}

TokenList tokenize(const std::string& text)
{
    TokenList tokens;
    std::string piece;
    for (char c : text)
    {
        if (! isSeparator(c))
        {
            piece += c;
            continue;
        }
        if (! piece.empty())
            splitAtCaseChanges(piece, tokens);
        piece.clear();
    }
    if (! piece.empty())
        splitAtCaseChanges(piece, tokens);
    return tokens;
}

std::vector<std::string> pathComponents(const std::string& path)
{
    std::vector<std::string> parts;
    std::string part;
    auto finish = [&] {
        if (! part.empty() && part != "." && part != "..")
            parts.push_back(part);
        part.clear();
    };
    for (char c : path)
    {
        if (isPathSeparator(c))
            finish();
        else
            part += c;
    }
    finish();
    return parts;
}

std::string stripExtension(const std::string& name)
{
    constexpr size_t kMaxExtension = 5;
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size() || name.size() - dot - 1 > kMaxExtension)
        return name;
    for (size_t i = dot + 1; i < name.size(); ++i)
    {
        const char c = name[i];
        if (! (isLowerLetter(c) || isUpperLetter(c) || (c >= '0' && c <= '9')))
            return name;
    }
    return name.substr(0, dot);
}

PathTokens tokenizePath(const std::string& path)
{
    PathTokens tokens;
    const auto parts = pathComponents(path);
    if (parts.empty())
        return tokens;
    tokens.file = tokenize(stripExtension(parts.back()));
    for (size_t i = parts.size() - 1; i-- > 0;)
    {
        auto folder = tokenize(parts[i]);
        tokens.folders.insert(tokens.folders.end(), std::make_move_iterator(folder.begin()),
                              std::make_move_iterator(folder.end()));
    }
    return tokens;
}

bool tokensContain(const TokenList& tokens, std::string_view word)
{
    if (word.empty())
        return false;
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        const std::string_view t = tokens[i].second;
        if (t.empty() || t[0] != word[0])
            continue; // both ways of matching start with the token's first byte
        if (t == word)
            return true;
        if (i + 1 == tokens.size() || t.size() >= word.size())
            continue;
        const std::string_view next = tokens[i + 1].second;
        // The length test first: it rules out nearly every pair without touching the bytes.
        if (t.size() + next.size() == word.size() && word.substr(0, t.size()) == t && word.substr(t.size()) == next)
            return true;
    }
    return false;
}

std::string pathWords(const std::string& path)
{
    std::string result;
    std::unordered_set<std::string> seen;
    for (const auto& part : pathComponents(path))
        for (auto& [written, lower] : tokenize(stripExtension(part)))
        {
            if (! seen.insert(lower).second)
                continue;
            if (! result.empty())
                result += ' ';
            result += written;
        }
    return result;
}

std::string pathWordsUnder(const std::string& root, const std::string& path)
{
    std::string trimmed = root;
    while (! trimmed.empty() && isPathSeparator(trimmed.back()))
        trimmed.pop_back();
    const bool under = ! trimmed.empty() && trimmed.size() + 2 <= path.size()
                       && path.compare(0, trimmed.size(), trimmed) == 0 && isPathSeparator(path[trimmed.size()]);
    if (! under)
        return pathWords(path);
    const auto cut = trimmed.find_last_of("/\\");
    const auto base = cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
    return pathWords(base + path.substr(trimmed.size()));
}
} // namespace corvel::library
