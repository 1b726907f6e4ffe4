#include "corvel/io/Utf8Text.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace corvel::io
{
juce::String decodeUtf8(const char* data, size_t size)
{
    static constexpr const char* kReplacement = "\xef\xbf\xbd";
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::string out;
    out.reserve(size);
    size_t i = 0;
    while (i < size)
    {
        const unsigned char lead = bytes[i];
        if (lead != 0 && lead < 0x80)
        {
            out += (char) lead;
            ++i;
            continue;
        }
        // How many continuation bytes follow, and the range the first of them must fall in: the
        // narrower ranges rule out overlong forms, surrogates and values past U+10FFFF.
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
            out.append(data + i, end - i);
        else
            out += kReplacement; // one for the longest start of a sequence that went wrong
        i = end;
    }
    return juce::String(juce::CharPointer_UTF8(out.data()), juce::CharPointer_UTF8(out.data() + out.size()));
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
