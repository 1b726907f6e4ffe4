#include "corvel/project/JsonReading.h"

#include "corvel/io/HexDigit.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/platform/RegularFile.h"
#include "corvel/project/JsonReader.h"

#include <algorithm>
#include <string>

namespace corvel::project
{
namespace
{
// Above this many significant digits JUCE's integer reading overflows an int64.
constexpr size_t kLongestSafeInteger = 18;
// Above this many significant exponent digits JUCE's double reading overflows an int.
constexpr size_t kLongestSafeExponent = 4;
// Any exponent beyond this already reads as infinity or zero.
constexpr long kExponentLimit = 9999;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The whitespace JUCE skips between a minus sign and its digits, as far as ASCII goes.
bool isSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

juce::String sizeText(int64_t bytes)
{
    constexpr int64_t kMb = 1024 * 1024;
    return bytes >= kMb && bytes % kMb == 0 ? juce::String(bytes / kMb) + " MB" : juce::String(bytes) + " bytes";
}

juce::Result tooLarge(int64_t maxBytes) { return juce::Result::fail("larger than " + sizeText(maxBytes)); }

// One pass over the text that tracks nesting outside strings the way JUCE's parser will meet
// it, and copies out only the spans it has to mend.
class Mender
{
public:
    Mender(const char* text, size_t size, int deepest, int64_t mostValues)
        : s(text), n(size), maxDepth(deepest), maxValues(mostValues)
    {
    }

    juce::Result run()
    {
        int depth = 0;
        int64_t values = 0;
        const auto tooMany = [this] { return juce::Result::fail("more than " + juce::String(maxValues) + " values"); };
        size_t i = 0;
        while (i < n)
        {
            const char c = s[i];
            if (c == '"' || c == '\'')
                i = skipString(i + 1, c);
            else if (c == '[' || c == '{')
            {
                if (++depth > maxDepth)
                    return juce::Result::fail("nested deeper than " + juce::String(maxDepth) + " levels");
                if (maxValues >= 0 && ++values > maxValues)
                    return tooMany();
                ++i;
            }
            else if (c == ',')
            {
                // Every value JUCE's parser makes takes memory far beyond its bytes in the text.
                if (maxValues >= 0 && ++values > maxValues)
                    return tooMany();
                ++i;
            }
            else if (c == ']' || c == '}')
            {
                depth = std::max(0, depth - 1);
                ++i;
            }
            else if (c == '-' || isDigit(c))
            {
                if (! number(i))
                    return juce::Result::fail("a minus sign without a number");
            }
            else
                ++i;
        }
        return juce::Result::ok();
    }

    bool changed() const { return mended; }

    std::string text()
    {
        out.append(s + copied, n - copied);
        copied = n;
        return std::move(out);
    }

private:
    void replace(size_t begin, size_t end, const std::string& with)
    {
        out.append(s + copied, begin - copied);
        out += with;
        copied = end;
        mended = true;
    }

    bool hex4(size_t at, uint32_t& value) const
    {
        if (at + 4 > n)
            return false;
        value = 0;
        for (size_t k = 0; k < 4; ++k)
        {
            const int d = io::hexDigit(s[at + k]);
            if (d < 0)
                return false;
            value = (value << 4) | uint32_t(d);
        }
        return true;
    }

    // From just after the opening quote to just after the closing one (or the end).
    size_t skipString(size_t i, char quote)
    {
        while (i < n)
        {
            const char c = s[i];
            if (c == quote)
                return i + 1;
            if (c != '\\')
            {
                ++i;
                continue;
            }
            if (i + 1 >= n)
                return n;
            uint32_t unit = 0;
            if (s[i + 1] != 'u' || ! hex4(i + 2, unit))
            {
                i += 2;
                continue;
            }
            const bool high = unit >= 0xd800 && unit <= 0xdbff, low = unit >= 0xdc00 && unit <= 0xdfff;
            if (! high && ! low)
            {
                i += 6;
                continue;
            }
            uint32_t second = 0;
            std::string character;
            if (high && i + 7 < n && s[i + 6] == '\\' && s[i + 7] == 'u' && hex4(i + 8, second) && second >= 0xdc00
                && second <= 0xdfff)
            {
                library::appendUtf8(character, 0x10000 + ((unit - 0xd800) << 10) + (second - 0xdc00));
                replace(i, i + 12, character);
                i += 12;
            }
            else
            {
                library::appendUtf8(character, 0xfffd); // half a pair stands for nothing
                replace(i, i + 6, character);
                i += 6;
            }
        }
        return n;
    }

    // Digits, an optional fraction and an optional exponent, as JUCE reads a number. Rewritten
    // only when JUCE's reading would overflow; the value stays the one the text means.
    bool number(size_t& i)
    {
        const size_t begin = i;
        bool negative = false;
        if (s[i] == '-')
        {
            negative = true;
            ++i;
            while (i < n && isSpace(s[i]))
                ++i;
            // JUCE would take whatever follows the sign as a digit.
            if (i >= n || ! isDigit(s[i]))
                return false;
        }
        const size_t digits = i;
        while (i < n && isDigit(s[i]))
            ++i;
        const size_t digitsEnd = i;
        size_t significant = digits;
        while (significant < digitsEnd && s[significant] == '0')
            ++significant;

        size_t fraction = i, fractionEnd = i;
        const bool hasPoint = i < n && s[i] == '.';
        if (hasPoint)
        {
            fraction = ++i;
            while (i < n && isDigit(s[i]))
                ++i;
            fractionEnd = i;
        }

        long exponent = 0;
        size_t exponentDigits = 0;
        bool hasExponent = false;
        if (i < n && (s[i] == 'e' || s[i] == 'E'))
        {
            size_t k = i + 1;
            bool minus = false;
            if (k < n && (s[k] == '+' || s[k] == '-'))
                minus = s[k++] == '-';
            if (k < n && isDigit(s[k]))
            {
                hasExponent = true;
                for (; k < n && isDigit(s[k]); ++k)
                {
                    if (exponent != 0 || s[k] != '0')
                        ++exponentDigits;
                    exponent = std::min(exponent * 10 + (s[k] - '0'), kExponentLimit * 10);
                }
                if (minus)
                    exponent = -exponent;
                i = k;
            }
        }

        const size_t integerLength = digitsEnd - significant;
        if (integerLength <= kLongestSafeInteger && exponentDigits <= kLongestSafeExponent)
            return true;

        std::string text = negative ? "-" : "";
        long scale = 0;
        if (integerLength > kLongestSafeInteger)
        {
            // d.ddd…e(n-1): the same value, read by JUCE's double reading, which keeps 18 digits.
            text += s[significant];
            text += '.';
            text.append(s + significant + 1, kLongestSafeInteger - 1);
            scale = long(integerLength) - 1;
        }
        else
        {
            text.append(s + digits, digitsEnd - digits);
            if (hasPoint)
                text.append(".").append(s + fraction, fractionEnd - fraction);
        }
        if (hasExponent || scale != 0)
            text += "e" + std::to_string(std::clamp(exponent + scale, -kExponentLimit, kExponentLimit));
        replace(begin, i, text);
        return true;
    }

    const char* s;
    size_t n;
    int maxDepth;
    int64_t maxValues;
    size_t copied = 0;
    bool mended = false;
    std::string out;
};
} // namespace

juce::Result mendJsonText(const juce::String& text, juce::String& mended, int64_t maxBytes, int maxDepth,
                          int64_t maxValues)
{
    const size_t size = text.getNumBytesAsUTF8();
    if (int64_t(size) > maxBytes)
        return tooLarge(maxBytes);
    Mender mender(text.toRawUTF8(), size, maxDepth, maxValues);
    if (const auto checked = mender.run(); checked.failed())
        return checked;
    if (! mender.changed())
    {
        mended = text;
        return juce::Result::ok();
    }
    const auto fixed = mender.text();
    mended = juce::String::fromUTF8(fixed.data(), int(fixed.size()));
    return juce::Result::ok();
}

juce::Result parseJson(const juce::String& text, juce::var& out, int64_t maxBytes, int maxDepth, int64_t maxValues)
{
    out = juce::var();
    juce::String mended;
    if (const auto checked = mendJsonText(text, mended, maxBytes, maxDepth, maxValues); checked.failed())
        return checked;
    juce::var parsed;
    const auto result = juce::JSON::parse(mended, parsed);
    if (result.wasOk())
        out = std::move(parsed);
    return result;
}

juce::var parseReplyJson(const juce::String& text, int maxDepth)
{
    juce::var v;
    parseJson(text, v, kMaxReplyBytes, maxDepth);
    return v;
}

juce::Result readJsonFile(const juce::File& file, juce::var& out, int64_t maxBytes, int64_t maxValues)
{
    out = juce::var();
    juce::String problem;
    const auto in = platform::openForReading(file, problem);
    if (in == nullptr)
        return juce::Result::fail("could not read " + file.getFileName() + ": " + problem);
    if (in->getTotalLength() > maxBytes)
        return tooLarge(maxBytes);
    // Read no further than the limit, in case the file grew since its size was asked.
    juce::MemoryBlock bytes;
    in->readIntoMemoryBlock(bytes, (::ssize_t) maxBytes + 1);
    if (int64_t(bytes.getSize()) > maxBytes)
        return tooLarge(maxBytes);
    const auto text = io::decodeText(bytes.getData(), bytes.getSize());
    bytes.reset();
    // UTF-16 text grows by up to half again as UTF-8; its byte count was already checked.
    return parseJson(text, out, maxBytes * 2, kMaxJsonDepth, maxValues);
}
} // namespace corvel::project
