#include "corvel/library/TagReply.h"

#include "corvel/library/CanonicalWords.h"
#include "corvel/library/TagFilter.h"
#include "corvel/library/UserVocab.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

namespace corvel::library
{
namespace
{
// atol's reading (leading white space, a sign, digits), clamped instead of overflowing.
int64_t leadingInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace((unsigned char) text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    constexpr int64_t limit = std::numeric_limits<int32_t>::max();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(limit, value * 10 + (text[i] - '0'));
    return negative ? -value : value;
}

int32_t clampedNumber(int64_t value)
{
    return int32_t(std::max<int64_t>(std::numeric_limits<int32_t>::min(),
                                     std::min<int64_t>(std::numeric_limits<int32_t>::max(), value)));
}

// A reply's number as a positive file number, or 0.
int32_t fileNumber(const JsonValue& v)
{
    if (v.kind == JsonKind::number)
        return v.number >= 1.0 && v.number < 2147483648.0 ? int32_t(v.number) : 0;
    if (v.kind == JsonKind::string)
        return std::max<int32_t>(0, clampedNumber(leadingInteger(v.text)));
    return 0;
}

// The decimal text of the number truncated toward zero; a value too big for any integer type
// still gets its digits (or "inf"), which no field check accepts as a tempo.
std::string truncatedText(double x)
{
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::trunc(x));
    std::string text(buffer);
    return text == "-0" ? "0" : text;
}

void collect(const JsonValue& v, std::vector<std::string>& out)
{
    if (v.kind == JsonKind::string)
    {
        std::string t = trimmed(v.text);
        if (! t.empty())
            out.push_back(std::move(t));
    }
    else if (v.kind == JsonKind::number)
    {
        out.push_back(truncatedText(v.number));
    }
}

const JsonValue* itemList(const JsonValue& root)
{
    const JsonValue* list = nullptr;
    for (const char* name : { "i", "items" })
        for (const auto& [key, value] : root.members)
            if (key == name)
            {
                if (value.kind == JsonKind::array)
                    list = &value;
                break;
            }
    return list;
}

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> words)
{
    for (std::string_view w : words)
        if (text == w)
            return true;
    return false;
}
} // namespace

std::string trimmed(std::string_view text)
{
    size_t a = 0, b = text.size();
    while (a < b && std::isspace((unsigned char) text[a]))
        ++a;
    while (b > a && std::isspace((unsigned char) text[b - 1]))
        --b;
    return std::string(text.substr(a, b - a));
}

AnswerItem flattenItem(const JsonValue& item, int defaultNumber)
{
    AnswerItem out;
    out.n = defaultNumber;
    if (item.kind != JsonKind::object)
        return out;
    for (const auto& [rawKey, value] : item.members)
    {
        std::string key = lowerAscii(rawKey);
        if (key == "n")
        {
            if (const int32_t n = fileNumber(value); n > 0)
                out.n = n;
            continue;
        }
        std::vector<std::string> values;
        if (value.kind == JsonKind::array)
            for (const JsonValue& element : value.items)
                collect(element, values);
        else
            collect(value, values);
        if (! values.empty())
            out.fields.emplace_back(std::move(key), std::move(values));
    }
    return out;
}

std::vector<AnswerItem> readAnswerItems(std::string_view reply)
{
    const size_t start = std::min(reply.find('{'), reply.find('['));
    if (start == std::string_view::npos)
        return {};
    JsonReader reader(reply, start);
    JsonValue root;
    if (! reader.parseValue(root))
        return {};

    std::vector<AnswerItem> items;
    const JsonValue* list = root.kind == JsonKind::array    ? &root
                            : root.kind == JsonKind::object ? itemList(root)
                                                            : nullptr;
    if (list != nullptr)
    {
        int64_t next = 1;
        for (const JsonValue& element : list->items)
        {
            items.push_back(flattenItem(element, clampedNumber(next)));
            next = int64_t(items.back().n) + 1;
        }
        return items;
    }
    if (root.kind != JsonKind::object)
        return {};
    for (const auto& [key, value] : root.members)
    {
        const int32_t n = std::max<int32_t>(0, clampedNumber(leadingInteger(key)));
        if (n <= 0)
            continue;
        items.push_back(flattenItem(value, n));
        items.back().n = n; // the key names the file; an "n" inside does not move it
    }
    return items;
}

std::optional<std::string> answerValue(const AnswerItem& item, std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names)
        for (const auto& [key, values] : item.fields)
        {
            if (key != name)
                continue;
            std::string value = trimmed(values.front());
            if (value.empty() || isOneOf(lowerAscii(value), { "null", "unknown", "none", "-" }))
                return std::nullopt;
            return value;
        }
    return std::nullopt;
}

bool splitKey(std::string_view text, std::string& root, std::string& scale)
{
    const std::string t = trimmed(text);
    if (t.empty())
        return false;
    const char letter = char(std::toupper((unsigned char) t[0]));
    if (letter < 'A' || letter > 'G')
        return false;
    std::string r(1, letter);
    size_t restAt = 1;
    if (t.size() > 1 && (t[1] == '#' || t[1] == 'b'))
    {
        r += t[1];
        restAt = 2;
    }
    std::string rest = lowerAscii(trimmed(std::string_view(t).substr(restAt)));
    for (char& c : rest)
        if (c == '_' || c == '-')
            c = ' ';
    rest = trimmed(rest);

    std::string s;
    if (isOneOf(rest, { "m", "min", "minor" }))
        s = "minor";
    else if (isOneOf(rest, { "maj", "major" }))
        s = "major";
    else if (! rest.empty())
        return false;
    root = std::move(r);
    scale = std::move(s);
    return true;
}

TagAnswer readTagAnswer(const AnswerItem& item, const UserVocab& vocab)
{
    TagAnswer a;
    if (const auto v = answerValue(item, { "k", "kind" }))
    {
        const std::string k = lowerAscii(*v);
        if (k == "loop")
            a.kind = 0;
        else if (isOneOf(k, { "oneshot", "one-shot", "one shot", "one_shot", "hit" }))
            a.kind = 1;
    }
    if (const auto v = answerValue(item, { "b", "bpm" }))
        if (const int64_t bpm = leadingInteger(*v); bpm >= 50 && bpm <= 200)
            a.bpm = int32_t(bpm);
    std::string root, scale;
    if (const auto v = answerValue(item, { "key" }); v && splitKey(*v, root, scale))
    {
        a.root = root;
        if (! scale.empty())
            a.scale = scale;
    }
    if (const auto v = answerValue(item, { "r", "root" }); v && splitKey(*v, root, scale))
        a.root = root;
    if (const auto v = answerValue(item, { "sc", "scale" }))
        if (const std::string s = lowerAscii(*v); s == "minor" || s == "major")
            a.scale = s;
    if (const auto v = answerValue(item, { "v", "voicing" }))
    {
        const std::string s = lowerAscii(*v);
        if (s == "mono")
            a.voicing = 0;
        else if (s == "poly")
            a.voicing = 1;
    }
    if (const auto v = answerValue(item, { "in", "instrument" }))
    {
        if (const int index = instrumentIndex(*v); index >= 0)
        {
            a.instrument = index;
        }
        else if (const std::string key = wordKey(*v); ! key.empty())
        {
            if (const UserInstrument* own = vocab.matchInstrument(key))
            {
                a.instrument = own->parent;
                a.userInstrument = own->name;
            }
        }
    }
    a.genre = answerValue(item, { "g", "genre" });
    a.genre2 = answerValue(item, { "g2", "genre2" });
    for (const char* name : { "s", "style" })
    {
        const auto field
            = std::find_if(item.fields.begin(), item.fields.end(), [name](const auto& f) { return f.first == name; });
        if (field == item.fields.end())
            continue;
        for (const std::string& value : field->second)
            for (std::string& word : splitAtAny(value, " \t\r\n,;"))
                a.style.push_back(std::move(word));
        break;
    }
    a.notes = answerValue(item, { "t", "notes", "note" });
    return a;
}

std::vector<TagAnswer> readTagAnswers(std::string_view reply, int count, const UserVocab& vocab)
{
    if (count <= 0)
        return {};
    std::vector<TagAnswer> answers((size_t) count);
    for (const AnswerItem& item : readAnswerItems(reply))
        if (item.n >= 1 && item.n <= count)
            answers[(size_t) item.n - 1] = readTagAnswer(item, vocab);
    return answers;
}
} // namespace corvel::library
