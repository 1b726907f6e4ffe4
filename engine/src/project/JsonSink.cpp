#include "JsonSink.h"

#include "corvel/project/JsonNumber.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <thread>

namespace corvel::project
{
void VarSink::put(const juce::var& value)
{
    if (open.empty())
        result = value;
    else if (auto* array = open.back().getArray())
        array->add(value);
    else if (auto* object = open.back().getDynamicObject())
        object->setProperty(pending, value);
}

void VarSink::beginObject()
{
    const juce::var object(new juce::DynamicObject());
    put(object);
    open.push_back(object);
}

void VarSink::beginArray()
{
    put(juce::Array<juce::var>());
    // The array held where it was put, so that what is added lands in the tree.
    const juce::var* placed = nullptr;
    if (open.empty())
        placed = &result;
    else if (auto* array = open.back().getArray())
        placed = &array->getReference(array->size() - 1);
    else if (auto* object = open.back().getDynamicObject())
        placed = object->getProperties().getVarPointer(pending);
    open.push_back(placed != nullptr ? *placed : juce::var());
}

void VarSink::number(double value) { put(jsonNumber(value)); }

// JUCE writes an object's opening brace and line at once, an array's line only before its
// first element; either closes on a line of its own unless it is an empty array ("[]").
void TextSink::element()
{
    if (levels.empty() || ! levels.back().array)
        return;
    Level& level = levels.back();
    out += level.empty ? "\r\n" : ",\r\n";
    level.empty = false;
    spaces(level.indent + 2);
}

void TextSink::key(const char* name)
{
    Level& level = levels.back();
    if (! level.empty)
        out += ",\r\n";
    level.empty = false;
    spaces(level.indent + 2);
    out += '"';
    out += name;
    out += "\": ";
}

void TextSink::beginObject()
{
    element();
    const int indent = innerIndent();
    out += "{\r\n";
    levels.push_back({ false, true, indent });
}

void TextSink::endObject()
{
    const Level level = levels.back();
    levels.pop_back();
    if (! level.empty)
        out += "\r\n";
    spaces(level.indent);
    out += '}';
}

void TextSink::beginArray()
{
    element();
    const int indent = innerIndent();
    out += '[';
    levels.push_back({ true, true, indent });
}

void TextSink::endArray()
{
    const Level level = levels.back();
    levels.pop_back();
    if (! level.empty)
    {
        out += "\r\n";
        spaces(level.indent);
    }
    out += ']';
}

void TextSink::number(double value)
{
    element();
    appendJsonNumber(out, value);
}

void TextSink::integer(int value)
{
    element();
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    out.append(digits, size_t(end - digits));
}

void TextSink::boolean(bool value)
{
    element();
    out += value ? "true" : "false";
}

void TextSink::elements(size_t count, const std::function<void(JsonSink&, size_t)>& write)
{
    const size_t threads = std::min<size_t>(count, std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8));
    if (threads < 2 || levels.empty() || ! levels.back().array)
    {
        JsonSink::elements(count, write);
        return;
    }
    // Each element into a text of its own, begun inside the same array as this one: only the
    // first can be the array's first element.
    std::vector<std::string> parts(count);
    const auto writePart = [&](size_t i) {
        TextSink part(parts[i]);
        part.levels.push_back({ true, i == 0 && levels.back().empty, levels.back().indent });
        write(part, i);
    };
    std::atomic<size_t> next{ 0 };
    std::vector<std::thread> workers;
    for (size_t t = 1; t < threads; ++t)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < count;)
                writePart(i);
        });
    for (size_t i; (i = next++) < count;)
        writePart(i);
    for (auto& worker : workers)
        worker.join();
    for (auto& part : parts)
    {
        out += part;
        std::string().swap(part); // each part goes as soon as it is in
    }
    levels.back().empty = false;
}

void TextSink::text(const juce::String& value)
{
    element();
    out += '"';
    static const char hex[] = "0123456789abcdef";
    const auto escaped = [this](unsigned unit) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += hex[(unit >> shift) & 0xf];
    };
    for (auto p = value.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (juce::uint32) p.getAndAdvance();
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            if (c >= 32 && c < 127)
                out += char(c);
            else if (c >= 0x10000)
            {
                // As JUCE does: the UTF-16 pair, each half escaped.
                escaped(0xd800 + ((c - 0x10000) >> 10));
                escaped(0xdc00 + ((c - 0x10000) & 0x3ff));
            }
            else
                escaped(c);
        }
    }
    out += '"';
}
} // namespace corvel::project
