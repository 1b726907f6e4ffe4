#include "corvel/project/PlayerDrag.h"

#include "corvel/project/JsonGetters.h"

namespace corvel::project
{
juce::var playerDragDescription(int player, juce::uint32 argb)
{
    auto* obj = new juce::DynamicObject();
    obj->setProperty("kind", kPlayerDragKind);
    obj->setProperty("player", player);
    obj->setProperty("colour", (juce::int64) argb); // zero-extended: an opaque colour stays positive
    return juce::var(obj);
}

bool isPlayerDrag(const juce::var& description)
{
    return isJsonObject(description) && description["kind"].toString() == kPlayerDragKind;
}

int draggedPlayer(const juce::var& description) { return isPlayerDrag(description) ? (int) description["player"] : -1; }

juce::uint32 draggedColour(const juce::var& description)
{
    if (! isJsonObject(description))
        return 0;
    return (juce::uint32)((juce::uint64)(juce::int64) description["colour"] & 0xffffffffu);
}
} // namespace corvel::project
