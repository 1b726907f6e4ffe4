#pragma once
// Well-formed UTF-8 at the level of bytes, with nothing of JUCE: JUCE's own build uses it too
// (its folder listing leaves out names that are not UTF-8).

#include <cstddef>
#include <string_view>

namespace corvel::io
{
/** The length of the well-formed sequence that starts at `i`, or 0 when none does there (a NUL
    counts as none). The narrower ranges of a lead's first continuation byte rule out overlong
    forms, surrogates and values past U+10FFFF. When there is none, `bad` is how many bytes the
    longest start of a sequence that went wrong takes. */
inline size_t utf8SequenceAt(const unsigned char* bytes, size_t size, size_t i, size_t& bad)
{
    const unsigned char lead = bytes[i];
    bad = 1;
    if (lead != 0 && lead < 0x80)
        return 1;
    int needed = 0;
    unsigned char low = 0x80, high = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf)
        needed = 1;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        needed = 2;
        low = lead == 0xe0 ? 0xa0 : 0x80;
        high = lead == 0xed ? 0x9f : 0xbf;
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        needed = 3;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf;
    }

    size_t end = i + 1;
    int found = 0;
    while (found < needed && end < size)
    {
        const unsigned char next = bytes[end];
        if (next < (found == 0 ? low : 0x80) || next > (found == 0 ? high : 0xbf))
            break;
        ++end;
        ++found;
    }
    if (needed > 0 && found == needed)
        return end - i;
    bad = end - i;
    return 0;
}

/** Well-formed UTF-8 without a NUL. */
inline bool isWellFormedUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size_t i = 0;
    while (i < text.size())
    {
        // Paths and names are mostly ASCII: those bytes need no more than a look.
        if (bytes[i] != 0 && bytes[i] < 0x80)
        {
            ++i;
            continue;
        }
        size_t bad = 0;
        const size_t length = utf8SequenceAt(bytes, text.size(), i, bad);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}
} // namespace corvel::io
