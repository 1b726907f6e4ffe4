#include "corvel/io/Utf8Text.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace corvel::io
{
namespace
{
/** The length of the well-formed sequence that starts at `i`, or 0 when none does there (a NUL
    counts as none). The narrower ranges of a lead's first continuation byte rule out overlong
    forms, surrogates and values past U+10FFFF. When there is none, `bad` is how many bytes the
    longest start of a sequence that went wrong takes: they become one replacement. */
size_t sequenceAt(const unsigned char* bytes, size_t size, size_t i, size_t& bad)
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
} // namespace

juce::String decodeUtf8(const char* data, size_t size, bool* valid)
{
    static constexpr const char* kReplacement = "\xef\xbf\xbd";
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::string out;
    out.reserve(size);
    bool clean = true;
    size_t i = 0;
    while (i < size)
    {
        size_t bad = 0;
        if (const size_t length = sequenceAt(bytes, size, i, bad); length > 0)
        {
            out.append(data + i, length);
            i += length;
            continue;
        }
        out += kReplacement;
        clean = false;
        i += bad;
    }
    if (valid != nullptr)
        *valid = clean;
    return juce::String(juce::CharPointer_UTF8(out.data()), juce::CharPointer_UTF8(out.data() + out.size()));
}

juce::String decodeUtf8(std::string_view bytes, bool* valid)
{
    return decodeUtf8(bytes.data(), bytes.size(), valid);
}

bool isValidUtf8(std::string_view text)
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
        const size_t length = sequenceAt(bytes, text.size(), i, bad);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

juce::String decodeText(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    const bool utf16 = size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));
    if (utf16)
        return juce::String::createStringFromData(data, (int) std::min<size_t>(size, INT32_MAX));
    const bool bom = size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf;
    return bom ? decodeUtf8(static_cast<const char*>(data) + 3, size - 3) : decodeUtf8(static_cast<const char*>(data), size);
}
} // namespace corvel::io
