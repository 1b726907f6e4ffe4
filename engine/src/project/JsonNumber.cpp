#include "corvel/project/JsonNumber.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>

namespace corvel::project
{
namespace
{
// JUCE's own trimming of a printed double: trailing zeros of the fraction go (one stays after
// the point), and so do an exponent's leading zeros and plus sign, or an exponent of zero.
size_t reduceLength(const char* start, size_t length, char* out)
{
    const char* end = start + length;
    const char* trimStart = end;
    const char* trimEnd = trimStart;
    const char* exponentTrimStart = end;
    const char* exponentTrimEnd = exponentTrimStart;
    char currentChar = '\0';

    for (const char* c = end - 1; c > start; --c)
    {
        currentChar = *c;
        if (currentChar == '0' && c + 1 == trimStart)
        {
            --trimStart;
        }
        else if (currentChar == '.')
        {
            if (trimStart == c + 1 && trimStart != end && *trimStart == '0')
                ++trimStart;
            break;
        }
        else if (currentChar == 'e' || currentChar == 'E')
        {
            const char* cNext = c + 1;
            if (cNext != end)
            {
                if (*cNext == '-')
                    ++cNext;
                exponentTrimStart = cNext;
                if (cNext != end && *cNext == '+')
                    ++cNext;
                exponentTrimEnd = cNext;
            }
            while (cNext != end && *cNext++ == '0')
                exponentTrimEnd = cNext;
            if (exponentTrimEnd == end)
                exponentTrimStart = c;
            trimStart = c;
            trimEnd = trimStart;
        }
    }

    size_t n = 0;
    const auto copy = [&](const char* from, const char* to) {
        std::memcpy(out + n, from, size_t(to - from));
        n += size_t(to - from);
    };
    if ((trimStart != trimEnd && currentChar == '.') || exponentTrimStart != exponentTrimEnd)
    {
        if (trimStart == trimEnd)
        {
            copy(start, exponentTrimStart);
            copy(exponentTrimEnd, end);
        }
        else if (exponentTrimStart == exponentTrimEnd)
        {
            copy(start, trimStart);
            copy(trimEnd, end);
        }
        else if (trimEnd == exponentTrimStart)
        {
            copy(start, trimStart);
            copy(exponentTrimEnd, end);
        }
        else
        {
            copy(start, trimStart);
            copy(trimEnd, exponentTrimStart);
            copy(exponentTrimEnd, end);
        }
        return n;
    }
    copy(start, end);
    return n;
}

int decimalPlaces(double magnitude)
{
    if (magnitude < 1.0)
    {
        if (magnitude >= 1.0e-3)
        {
            if (magnitude >= 1.0e-1)
                return 16;
            if (magnitude >= 1.0e-2)
                return 17;
            return 18;
        }
        if (magnitude >= 1.0e-4)
            return 19;
        return 20;
    }
    if (magnitude < 1.0e3)
    {
        if (magnitude < 1.0e1)
            return 15;
        if (magnitude < 1.0e2)
            return 14;
        return 13;
    }
    if (magnitude < 1.0e4)
        return 12;
    if (magnitude < 1.0e5)
        return 11;
    return 10;
}

// The value JUCE's JSON reader gives a number's text, the sign taken off first as the reader
// does. Its way, step by step: at most 18 digits are kept, counted from the first non-zero one
// before the point but from the point on every digit counts (so "0.00002500123456789012" loses
// its last two, unrounded); ten to a power below -308 is 0 and above 309 infinity; the rest is
// read by the C library.
double reread(const char* text, size_t length)
{
    constexpr int kKeptDigits = 18;
    const char* at = text;
    const char* end = text + length;
    const bool negative = at < end && *at == '-';
    if (negative)
        ++at;
    const double infinity = std::numeric_limits<double>::infinity();
    if (at < end && (*at == 'i' || *at == 'I'))
        return negative ? -infinity : infinity;
    if (at < end && (*at == 'n' || *at == 'N'))
        return std::numeric_limits<double>::quiet_NaN();
    char kept[kKeptDigits + 16];
    size_t n = 0;
    int figures = 0, extraExponent = 0;
    bool point = false;
    for (; at < end; ++at)
    {
        if (*at >= '0' && *at <= '9')
        {
            if (figures >= kKeptDigits)
            {
                extraExponent += point ? 0 : 1;
                continue;
            }
            if (! point && figures == 0 && *at == '0')
                continue;
            kept[n++] = *at;
            ++figures;
        }
        else if (*at == '.' && ! point)
        {
            kept[n++] = '.';
            point = true;
        }
        else
            break;
    }
    int exponent = extraExponent;
    if (at < end && (*at == 'e' || *at == 'E'))
    {
        ++at;
        const bool down = at < end && *at == '-';
        if (at < end && (*at == '-' || *at == '+'))
            ++at;
        int written = 0;
        std::from_chars(at, end, written);
        exponent += down ? -written : written;
    }
    if (exponent < std::numeric_limits<double>::min_exponent10 - 1)
        return negative ? -0.0 : 0.0;
    if (exponent > std::numeric_limits<double>::max_exponent10 + 1)
        return negative ? -infinity : infinity;
    if (figures == 0)
        return negative ? -0.0 : 0.0;
    kept[n++] = 'e';
    n = size_t(std::to_chars(kept + n, kept + sizeof(kept), exponent).ptr - kept);
    double magnitude = 0.0;
    if (std::from_chars(kept, kept + n, magnitude).ec == std::errc::result_out_of_range)
    {
        // Past the largest double or below the smallest: as the C library reads it.
        static const locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
        kept[n] = '\0';
        magnitude = strtod_l(kept, nullptr, c);
    }
    return negative ? -magnitude : magnitude;
}

double stepped(double value, char* text, size_t& length)
{
    // Step to what a reopen would read until that reads back as itself; one step is the rule.
    length = formatLikeJuce(value, text);
    for (int step = 0; step < 4; ++step)
    {
        const double next = reread(text, length);
        if (next == value)
            break;
        value = next;
        length = formatLikeJuce(value, text);
    }
    return value;
}
} // namespace

size_t formatLikeJuce(double value, char* out)
{
    char printed[kLongestDoubleText];
    const double magnitude = std::abs(value);
    if (magnitude >= 1.0e6 || magnitude <= 1.0e-5)
    {
        const auto r = std::to_chars(printed, printed + sizeof(printed), value, std::chars_format::scientific, 15);
        return reduceLength(printed, size_t(r.ptr - printed), out);
    }
    if ((double) (int) value == value)
    {
        const auto r = std::to_chars(out, out + kLongestDoubleText, value, std::chars_format::fixed, 1);
        return size_t(r.ptr - out);
    }
    const auto r
        = std::to_chars(printed, printed + sizeof(printed), value, std::chars_format::fixed, decimalPlaces(magnitude));
    return reduceLength(printed, size_t(r.ptr - printed), out);
}

juce::var jsonNumber(double value)
{
    if (! std::isfinite(value))
        return value; // written as null, which reads back as missing
    char text[kLongestDoubleText];
    size_t length = 0;
    return stepped(value, text, length);
}

void appendJsonNumber(std::string& out, double value)
{
    if (! std::isfinite(value))
    {
        out += "null";
        return;
    }
    char text[kLongestDoubleText];
    size_t length = 0;
    if (! std::isfinite(stepped(value, text, length)))
    {
        out += "null"; // stepped past the largest double: JUCE's writer says null
        return;
    }
    out.append(text, length);
}
} // namespace corvel::project
