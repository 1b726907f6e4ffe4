#include "corvel/io/AppData.h"

#include "corvel/io/Utf8Text.h"
#include "corvel/platform/Platform.h"

namespace corvel
{
juce::File appDataFolder()
{
    const auto base = platform::userConfigBase();
    if (base.getFullPathName().isEmpty())
        return {};
    return base.getChildFile("Corvel");
}

namespace
{
bool isAsciiAlnum(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
} // namespace

juce::String platformWording(const juce::String& text)
{
    const std::string in = text.toStdString();
    std::string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size())
    {
        const bool wordStart = i == 0 || ! isAsciiAlnum((unsigned char) in[i - 1]);
        if (wordStart && in.size() - i >= 3)
        {
            const bool mac = in.compare(i, 3, "Mac") == 0;
            const bool upper = in.compare(i, 3, "MAC") == 0;
            if (mac || upper)
            {
                const char plural = mac ? 's' : 'S';
                size_t end = i + 3;
                const bool hasPlural = end < in.size() && in[end] == plural;
                if (hasPlural)
                    ++end;
                if (end == in.size() || ! isAsciiAlnum((unsigned char) in[end]))
                {
                    out += hasPlural ? (mac ? "PCs" : "PCS") : "PC";
                    i = end;
                    continue;
                }
            }
        }
        out += in[i++];
    }
    return corvel::io::decodeUtf8(out);
}
} // namespace corvel
