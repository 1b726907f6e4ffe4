#pragma once
// What a dragged player carries from its strip to the scene grid or another strip.

#include <juce_core/juce_core.h>

namespace corvel::project
{
inline constexpr const char* kPlayerDragKind = "corvel.player";

/** {"kind": "corvel.player", "player": index, "colour": ARGB zero-extended to 64 bits}. */
juce::var playerDragDescription(int player, juce::uint32 argb);

/** True only for an object whose "kind" reads as "corvel.player". */
bool isPlayerDrag(const juce::var& description);

/** The dragged player's index; -1 when the description is no player drag. */
int draggedPlayer(const juce::var& description);

/** The low 32 bits of "colour"; transparent black when the description is not an object. */
juce::uint32 draggedColour(const juce::var& description);
} // namespace corvel::project
