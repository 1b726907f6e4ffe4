#include "corvel/project/JsonReader.h"

#include "corvel/io/HexDigit.h"

#include <cstdlib>

namespace corvel::library
{
namespace
{
constexpr uint32_t kReplacement = 0xFFFD;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool isNumberByte(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; }

// Runs are short, so a NUL-terminated copy for strtod costs nothing. The program never sets a
// locale, so strtod's decimal point is ".".
bool readDouble(std::string_view run, double& out)
{
    const std::string copy(run);
    char* end = nullptr;
    out = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size();
}
} // namespace

void appendUtf8(std::string& out, uint32_t cp)
{
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = kReplacement;
    if (cp < 0x80)
    {
        out += char(cp);
    }
    else if (cp < 0x800)
    {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    else
    {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

void JsonReader::skipBlanks()
{
    while (pos_ < text_.size() && isBlank(text_[pos_]))
        ++pos_;
}

bool JsonReader::readHex4(size_t at, uint32_t& out) const
{
    if (at + 4 > text_.size())
        return false;
    out = 0;
    for (size_t i = at; i < at + 4; ++i)
    {
        const int d = io::hexDigit(text_[i]);
        if (d < 0)
            return false;
        out = (out << 4) | uint32_t(d);
    }
    return true;
}

bool JsonReader::parseValue(JsonValue& out)
{
    skipBlanks();
    if (pos_ >= text_.size())
        return false;
    const char c = text_[pos_];
    if (c == '{')
        return parseObject(out);
    if (c == '[')
        return parseArray(out);
    if (c == '"')
    {
        out.kind = JsonKind::string;
        return parseString(out.text);
    }
    const std::string_view rest = text_.substr(pos_);
    if (rest.substr(0, 4) == "true")
    {
        out.kind = JsonKind::boolean;
        out.flag = true;
        pos_ += 4;
        return true;
    }
    if (rest.substr(0, 5) == "false")
    {
        out.kind = JsonKind::boolean;
        out.flag = false;
        pos_ += 5;
        return true;
    }
    if (rest.substr(0, 4) == "null")
    {
        out.kind = JsonKind::null;
        pos_ += 4;
        return true;
    }
    return parseNumber(out);
}

bool JsonReader::parseNumber(JsonValue& out)
{
    const size_t start = pos_;
    while (pos_ < text_.size() && isNumberByte(text_[pos_]))
        ++pos_;
    if (pos_ == start)
        return false;
    out.kind = JsonKind::number;
    return readDouble(text_.substr(start, pos_ - start), out.number);
}

bool JsonReader::parseString(std::string& out)
{
    ++pos_; // the opening quote
    while (pos_ < text_.size())
    {
        const char c = text_[pos_++];
        if (c == '"')
            return true;
        if (c != '\\')
        {
            out += c;
            continue;
        }
        if (pos_ >= text_.size())
            return false;
        const char e = text_[pos_++];
        switch (e)
        {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '/':
            out += '/';
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u':
        {
            uint32_t cp = 0;
            if (! readHex4(pos_, cp))
                return false;
            pos_ += 4;
            if (cp >= 0xD800 && cp <= 0xDBFF)
            {
                // Joined only with a real low half right behind it; a lone or mismatched half
                // becomes U+FFFD and the escape after it is read on its own.
                uint32_t low = 0;
                if (pos_ + 1 < text_.size() && text_[pos_] == '\\' && text_[pos_ + 1] == 'u' && readHex4(pos_ + 2, low)
                    && low >= 0xDC00 && low <= 0xDFFF)
                {
                    pos_ += 6;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                }
                else
                {
                    cp = kReplacement;
                }
            }
            appendUtf8(out, cp);
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

bool JsonReader::parseArray(JsonValue& out)
{
    if (depth_ >= kMaxDepth)
        return false;
    ++depth_;
    ++pos_; // the bracket
    out.kind = JsonKind::array;
    bool ok = false;
    for (;;)
    {
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == ']')
        {
            ++pos_;
            ok = true;
            break;
        }
        JsonValue item;
        if (! parseValue(item))
            break;
        out.items.push_back(std::move(item));
        skipBlanks();
        if (pos_ >= text_.size())
            break;
        const char c = text_[pos_++];
        if (c == ',')
            continue;
        ok = c == ']';
        break;
    }
    --depth_;
    return ok;
}

bool JsonReader::parseObject(JsonValue& out)
{
    if (depth_ >= kMaxDepth)
        return false;
    ++depth_;
    ++pos_; // the brace
    out.kind = JsonKind::object;
    bool ok = false;
    for (;;)
    {
        skipBlanks();
        if (pos_ >= text_.size())
            break;
        if (text_[pos_] == '}')
        {
            ++pos_;
            ok = true;
            break;
        }
        if (text_[pos_] != '"')
            break;
        std::string key;
        if (! parseString(key))
            break;
        skipBlanks();
        if (pos_ >= text_.size() || text_[pos_] != ':')
            break;
        ++pos_;
        JsonValue value;
        if (! parseValue(value))
            break;
        out.members.emplace_back(std::move(key), std::move(value));
        skipBlanks();
        if (pos_ >= text_.size())
            break;
        const char c = text_[pos_++];
        if (c == ',')
            continue;
        ok = c == '}';
        break;
    }
    --depth_;
    return ok;
}
} // namespace corvel::library
