#include "corvel/library/Tokens.h"

#include <array>
#include <unordered_set>

namespace corvel::library
{
namespace
{
bool isLowerLetter(char c) { return c >= 'a' && c <= 'z'; }

bool isUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

void pushToken(std::string_view word, TokenList& out)
{
    auto& lower = out.emplace_back(std::string(word), std::string(word)).second;
    for (auto& c : lower)
        if (isUpperLetter(c))
            c = char(c - 'A' + 'a');
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Marks the token just pushed in `digitEdged` (PathTokens) when a digit begins or ends it.
void markDigitEdged(std::string_view word, const TokenList& out, uint64_t* digitEdged)
{
    const size_t at = out.size() - 1;
    if (digitEdged != nullptr && at < 64 && (isDigit(word.front()) || isDigit(word.back())))
        *digitEdged |= uint64_t(1) << at;
}

// splitAtCaseChanges on a view: a token ends where a lower-case letter meets an upper-case one.
void splitPiece(std::string_view piece, TokenList& out, uint64_t* digitEdged = nullptr)
{
    size_t start = 0;
    auto push = [&](std::string_view word) {
        pushToken(word, out);
        markDigitEdged(word, out, digitEdged);
    };
    for (size_t i = 1; i < piece.size(); ++i)
        if (isLowerLetter(piece[i - 1]) && isUpperLetter(piece[i]))
        {
            push(piece.substr(start, i - start));
            start = i;
        }
    if (start < piece.size())
        push(piece.substr(start));
}

// tokenize on a view, appending: the pieces between separators, each split at case changes.
void tokenizeInto(std::string_view text, TokenList& out, uint64_t* digitEdged = nullptr)
{
    // The separators as a table: this runs for every byte of every path the library reads.
    static const auto separators = [] {
        std::array<bool, 256> table{};
        for (char c : kWordSeparators)
            table[static_cast<unsigned char>(c)] = true;
        return table;
    }();
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || separators[static_cast<unsigned char>(text[i])])
        {
            if (i > start)
                splitPiece(text.substr(start, i - start), out, digitEdged);
            start = i + 1;
        }
}
} // namespace

void splitAtCaseChanges(const std::string& piece, TokenList& out) { splitPiece(piece, out); }

TokenList tokenize(const std::string& text)
{
    TokenList tokens;
    tokenizeInto(text, tokens);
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
    // pathComponents and tokenize without copying the components: their places, then their words.
    std::array<std::string_view, 64> fewParts;
    std::vector<std::string_view> manyParts;
    size_t count = 0;
    auto keep = [&](std::string_view part) {
        if (part.empty() || part == "." || part == "..")
            return;
        if (count < fewParts.size())
            fewParts[count] = part;
        else
        {
            if (manyParts.empty())
                manyParts.assign(fewParts.begin(), fewParts.end());
            manyParts.push_back(part);
        }
        ++count;
    };
    const std::string_view text = path;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || isPathSeparator(text[i]))
        {
            keep(text.substr(start, i - start));
            start = i + 1;
        }
    auto part = [&](size_t i) { return manyParts.empty() ? fewParts[i] : manyParts[i]; };

    PathTokens tokens;
    if (count == 0)
        return tokens;
    tokens.file.reserve(8);
    tokenizeInto(stripExtension(std::string(part(count - 1))), tokens.file, &tokens.digitEdgedFile);
    tokens.folders.reserve(4 * count);
    for (size_t i = count - 1; i-- > 0;)
        tokenizeInto(part(i), tokens.folders, &tokens.digitEdgedFolders);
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
