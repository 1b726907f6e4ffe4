#include "corvel/project/SettingsFile.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/platform/RegularFile.h"
#include "corvel/project/JsonGetters.h"
#include "corvel/project/JsonReading.h"

#include <cmath>

namespace corvel::project
{
namespace
{
juce::String typeName(const juce::var& v)
{
    if (v.isString())
        return "a text";
    if (v.isBool())
        return "true or false";
    if (v.isInt() || v.isInt64() || v.isDouble())
        return "a number";
    if (v.isArray())
        return "a list";
    if (v.isObject())
        return "an object";
    return "null";
}

bool isNumber(const juce::var& v) { return v.isInt() || v.isInt64() || v.isDouble(); }
} // namespace

juce::var readSettingsFile(const juce::File& file)
{
    const auto problem = platform::readingProblem(file);
    if (problem == "missing")
        return {};
    const auto refused = [&file](const juce::String& reason) {
        diagnostics::logOnce("settings: " + file.getFullPathName() + " not read: " + reason);
        return juce::var();
    };
    if (problem.isNotEmpty())
        return refused(problem);
    juce::var parsed;
    if (const auto result = readJsonFile(file, parsed, kMaxTableBytes); result.failed())
        return refused(result.getErrorMessage().isNotEmpty() ? result.getErrorMessage() : "no JSON in it");
    if (parsed.isVoid())
        return refused("no JSON in it");
    if (! isJsonObject(parsed))
        return refused("it holds " + typeName(parsed) + ", not a JSON object");
    return parsed;
}

struct SettingsFields::Notes
{
    juce::String fileName;
    juce::StringArray ignored;

    ~Notes()
    {
        if (! ignored.isEmpty())
            diagnostics::logOnce("settings: " + fileName + ": ignored " + ignored.joinIntoString(", "));
    }
};

SettingsFields::SettingsFields(const juce::var& object, const juce::String& fileName)
    : SettingsFields(object, std::make_shared<Notes>(), {})
{
    notes->fileName = fileName;
}

SettingsFields::SettingsFields(const juce::var& object, std::shared_ptr<Notes> shared, juce::String where)
    : obj(object), notes(std::move(shared)), prefix(std::move(where))
{
}

SettingsFields SettingsFields::nested(const juce::var& object, const juce::String& where) const
{
    return SettingsFields(object, notes, prefix + where);
}

const juce::var* SettingsFields::present(const char* key) const
{
    auto* o = obj.getDynamicObject();
    if (o == nullptr)
        return nullptr;
    const auto* v = o->getProperties().getVarPointer(juce::Identifier(key));
    return v != nullptr && ! v->isVoid() ? v : nullptr;
}

void SettingsFields::note(const juce::String& where, const juce::var& found, const char* wanted) const
{
    notes->ignored.add(where + " (" + typeName(found) + " where " + wanted + " belongs)");
}

const juce::var* SettingsFields::accepted(const char* key, bool (*accepts)(const juce::var&), const char* wanted) const
{
    const auto* v = present(key);
    if (v == nullptr || accepts(*v))
        return v;
    note(prefix + (prefix.isEmpty() ? "" : ".") + key, *v, wanted);
    return nullptr;
}

juce::String SettingsFields::text(const char* key, const juce::String& fallback) const
{
    const auto* v = accepted(
        key, [](const juce::var& x) { return x.isString(); }, "a text");
    return v != nullptr ? v->toString() : fallback;
}

bool SettingsFields::flag(const char* key, bool fallback) const
{
    const auto* v = accepted(
        key, [](const juce::var& x) { return x.isBool() || isNumber(x); }, "true or false");
    return v != nullptr ? (bool) *v : fallback;
}

int SettingsFields::integer(const char* key, int fallback) const
{
    const auto* v = accepted(key, isNumber, "a number");
    return v != nullptr ? clampedInt(*v) : fallback;
}

double SettingsFields::number(const char* key, double fallback) const
{
    const auto* v = accepted(
        key, [](const juce::var& x) { return isNumber(x) && ! std::isnan((double) x); }, "a number");
    return v != nullptr ? (double) *v : fallback;
}

bool SettingsFields::isText(const juce::var& value, const juce::String& where) const
{
    if (value.isString())
        return true;
    note(prefix + where, value, "a text");
    return false;
}
} // namespace corvel::project
