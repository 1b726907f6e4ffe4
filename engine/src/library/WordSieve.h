#pragma once

// A first look at a word before it is hashed: most words of sample names are in no table, and
// a word's length with its first and last letters or digits turns nearly all of those away at no
// cost.

#include <bitset>
#include <cstddef>
#include <optional>
#include <string_view>

namespace corvel::library
{
class WordSieve
{
public:
    /** Lets through every word that `add` was given (and some others). */
    void add(std::string_view word)
    {
        if (const auto i = index(word))
            seen.set(*i);
    }

    /** False only for a word that was certainly never added. */
    bool mayHold(std::string_view word) const
    {
        const auto i = index(word);
        return ! i || seen.test(*i);
    }

private:
    static constexpr size_t kLengths = 16;

    // Words that are not sifted (long ones, or with a first or last byte that is neither a digit
    // nor a letter a to z) have no index and are always let through.
    static constexpr size_t kSymbols = 36;

    static size_t symbol(char c)
    {
        const auto u = size_t(static_cast<unsigned char>(c));
        if (u - 'a' < 26)
            return u - 'a';
        if (u - '0' < 10)
            return 26 + (u - '0');
        return kSymbols;
    }

    static std::optional<size_t> index(std::string_view w)
    {
        if (w.empty() || w.size() >= kLengths)
            return std::nullopt;
        const size_t first = symbol(w.front()), last = symbol(w.back());
        if (first == kSymbols || last == kSymbols)
            return std::nullopt;
        return (w.size() * kSymbols + first) * kSymbols + last;
    }

    std::bitset<kLengths * kSymbols * kSymbols> seen;
};
} // namespace corvel::library
