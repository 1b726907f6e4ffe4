#include "corvel/project/NoteJson.h"

#include "corvel/project/JsonGetters.h"
#include "corvel/project/JsonNumber.h"

#include "JsonSink.h"
#include "ProjectWriters.h"

namespace corvel::project
{
void writeNotes(JsonSink& sink, const NoteList& notes)
{
    sink.beginArray();
    for (const auto& n : notes)
    {
        sink.beginObject();
        sink.key("start");
        sink.number(n.start);
        sink.key("len");
        sink.number(n.len);
        sink.key("semi");
        sink.integer((int) n.semi);
        sink.key("vel");
        sink.number((double) n.vel);
        sink.endObject();
    }
    sink.endArray();
}

juce::var notesToJson(const NoteList& notes)
{
    VarSink tree;
    writeNotes(tree, notes);
    return tree.result;
}

void appendNotesFromJson(const juce::var& array, NoteList& notes)
{
    const auto* items = array.getArray();
    if (items == nullptr)
        return;
    for (const auto& item : *items)
        notes.push_back({ getDouble(item, "start", 0.0), getDouble(item, "len", 0.25), getInt(item, "semi", 0),
                          getFloat(item, "vel", 0.8f) });
}
} // namespace corvel::project
