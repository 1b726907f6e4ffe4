#include "corvel/io/Utf8Text.h"

#include "corvel/io/Utf8Sequence.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace corvel::io
{
juce::String decodeUtf8(const char* data, size_t size, bool* valid)
{
    static constexpr const char* kReplacement = "�";
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::string out;
    out.reserve(size);
    bool clean = true;
    size_t i = 0;
    while (i < size)
    {
        size_t bad = 0;
        if (const size_t length = utf8SequenceAt(bytes, size, i, bad); length > 0)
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

juce::String decodeUtf8(std::string_view bytes, bool* valid) { return decodeUtf8(bytes.data(), bytes.size(), valid); }

bool isValidUtf8(std::string_view text) { return isWellFormedUtf8(text); }

juce::String decodeText(const void* data, size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    const bool utf16 = size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));
    if (utf16)
        return juce::String::createStringFromData(data, (int) std::min<size_t>(size, INT32_MAX));
    const bool bom = size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf;
    return bom ? decodeUtf8(static_cast<const char*>(data) + 3, size - 3)
               : decodeUtf8(static_cast<const char*>(data), size);
}
} // namespace corvel::io
