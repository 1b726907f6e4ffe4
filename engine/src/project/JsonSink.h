#pragma once
// The project's JSON written once, to either of two ends: a juce::var tree (for the callers that
// want the object) or the document's text directly, byte for byte as juce::JSON::toString would
// print that tree (two-space indents, CR LF line ends, non-ASCII as \u escapes). A full project
// holds a million notes; built as a tree and printed by JUCE it took seconds on every save.

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace corvel::project
{
class JsonSink
{
public:
    virtual ~JsonSink() = default;

    /** The next value, inside an object, belongs to this key (ASCII, written as it is). */
    virtual void key(const char* name) = 0;
    virtual void beginObject() = 0;
    virtual void endObject() = 0;
    virtual void beginArray() = 0;
    virtual void endArray() = 0;
    /** A double as the project stores it (jsonNumber). */
    virtual void number(double value) = 0;
    virtual void integer(int value) = 0;
    virtual void boolean(bool value) = 0;
    virtual void text(const juce::String& value) = 0;

    /** `count` elements of the array being written, in order, each by `write(sink, index)`.
        The text sink writes them on several threads, each into a text of its own, and joins
        them: a grid's cells are most of a full project. */
    virtual void elements(size_t count, const std::function<void(JsonSink&, size_t)>& write)
    {
        for (size_t i = 0; i < count; ++i)
            write(*this, i);
    }
};

/** Builds the tree juce::JSON would parse from the text. */
class VarSink : public JsonSink
{
public:
    juce::var result;

    void key(const char* name) override { pending = juce::Identifier(name); }
    void beginObject() override;
    void endObject() override { open.pop_back(); }
    void beginArray() override;
    void endArray() override { open.pop_back(); }
    void number(double value) override;
    void integer(int value) override { put(value); }
    void boolean(bool value) override { put(value); }
    void text(const juce::String& value) override { put(value); }

private:
    std::vector<juce::var> open;
    juce::Identifier pending;

    void put(const juce::var& value);
};

/** Appends the text juce::JSON::toString gives the same tree, with its default options. */
class TextSink : public JsonSink
{
public:
    explicit TextSink(std::string& target) : out(target) {}

    void key(const char* name) override;
    void beginObject() override;
    void endObject() override;
    void beginArray() override;
    void endArray() override;
    void number(double value) override;
    void integer(int value) override;
    void boolean(bool value) override;
    void text(const juce::String& value) override;
    void elements(size_t count, const std::function<void(JsonSink&, size_t)>& write) override;

private:
    struct Level
    {
        bool array;
        bool empty;
        int indent;
    };
    std::string& out;
    std::vector<Level> levels;

    /** What goes before an array's element: its line and indent. */
    void element();
    void spaces(int count) { out.append(size_t(count), ' '); }
    int innerIndent() const { return levels.empty() ? 0 : levels.back().indent + 2; }
};
} // namespace corvel::project
