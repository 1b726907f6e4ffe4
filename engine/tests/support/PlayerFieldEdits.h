#pragma once
// One saved field of a player changed to another value the project reader keeps as it stands,
// for tests that walk the rows of corvel/session/PlayerFields.h.

#include "corvel/session/PlayerFields.h"

#include <string>
#include <variant>
#include <vector>

namespace corvel::test
{
// Toward zero, so indices that the reader clamps (mode, slice type, instrument) stay in range.
inline void nudge(int& value) { value = value > 0 ? value - 1 : value + 1; }
inline void nudge(float& value) { value += 0.25f; }
inline void nudge(bool& value) { value = ! value; }
inline void nudge(std::string& text) { text += "/x.wav"; }
inline void nudge(std::vector<float>& points) { points.push_back(0.5f); }
inline void nudge(NoteList& notes) { notes.push_back({ 1.0, 0.5, 3, 0.75f }); }

/** A copy of `base` that differs from it in the row's member alone. */
inline PlayerSettings withFieldChanged(const PlayerSettings& base, const playerfields::Field& field)
{
    PlayerSettings changed = base;
    std::visit([&](auto member) { nudge(changed.*member); }, field.member);
    return changed;
}
} // namespace corvel::test
