#pragma once
// Settings and routing tables ("general.json", "ai.json", "inputs.json", "midi-routing.json",
// "midi-map.json") as outside JSON: a file that cannot be used is left alone and named in the
// log with the reason, and a value of the wrong JSON type is ignored, never taken as its printed
// form (an object's "Object 0x…" as a key, an array's as a model name).

#include <juce_core/juce_core.h>

#include <memory>

namespace corvel::project
{
/** The table's JSON object; void when the file is missing (silently) or refused (garbage, too
    deep, too large, not an object, not a regular file, unreadable), which leaves one log line
    "settings: <path> not read: <reason>" (once per process for the same file and reason). */
juce::var readSettingsFile(const juce::File& file);

/** Typed reads from one table's objects. A value of another JSON type keeps the fallback and is
    noted; when the last reader of the table goes, the notes become one log line
    "settings: <source>: ignored <key> (<found> where <wanted> belongs), …" (once per process).
    `source` names the file, by its full path when there is one. */
class SettingsFields
{
public:
    SettingsFields(const juce::var& object, const juce::String& source);

    /** The same table's reader for an object nested in it, named `where` in the log ("links[3]"). */
    SettingsFields nested(const juce::var& object, const juce::String& where) const;

    const juce::var& object() const { return obj; }

    /** A JSON string. */
    juce::String text(const char* key, const juce::String& fallback) const;
    /** true or false; a number counts as its truth. */
    bool flag(const char* key, bool fallback) const;
    /** A JSON number, clamped to an int. */
    int integer(const char* key, int fallback) const;
    /** A JSON number. */
    double number(const char* key, double fallback) const;

    /** Whether an element found at `where` is a JSON string; noted when it is not. */
    bool isText(const juce::var& value, const juce::String& where) const;

private:
    struct Notes;
    SettingsFields(const juce::var& object, std::shared_ptr<Notes> notes, juce::String prefix);

    const juce::var* present(const char* key) const;
    /** The value when present and of a type `accepts`; null when missing, or noted and null. */
    const juce::var* accepted(const char* key, bool (*accepts)(const juce::var&), const char* wanted) const;
    void note(const juce::String& where, const juce::var& found, const char* wanted) const;

    juce::var obj;
    std::shared_ptr<Notes> notes;
    juce::String prefix;
};
} // namespace corvel::project
