#include "corvel/project/NoteJson.h"

#include "corvel/project/JsonGetters.h"
#include "corvel/project/JsonNumber.h"

namespace corvel::project
{
juce::var notesToJson(const NoteList& notes)
{
    juce::Array<juce::var> array;
    array.ensureStorageAllocated((int) notes.size());
    for (const auto& n : notes)
    {
        auto* obj = new juce::DynamicObject();
        obj->setProperty("start", jsonNumber(n.start));
        obj->setProperty("len", jsonNumber(n.len));
        obj->setProperty("semi", (int) n.semi);
        obj->setProperty("vel", jsonNumber((double) n.vel));
        array.add(juce::var(obj));
    }
    return array;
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
