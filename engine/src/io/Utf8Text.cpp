#include "corvel/io/Utf8Text.h"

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
} // namespace corvel::io
