#include "corvel/session/PlayerSettings.h"

#include "corvel/session/PlayerFields.h"

#include <type_traits>

namespace corvel
{
namespace
{
template <typename T>
bool sameValue(const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, NoteList>)
        return notes::sameNotes(a, b);
    else
        return a == b; // floats exactly, with no tolerance
}
} // namespace

bool PlayerSettings::sameSound(const PlayerSettings& a, const PlayerSettings& b)
{
    for (const auto& field : playerfields::kFields)
        if (field.sound == playerfields::kSound
            && ! std::visit([&](auto member) { return sameValue(a.*member, b.*member); }, field.member))
            return false;
    return true;
}

double PlayerSettings::patternLengthBeats() const
{
    return seqLengthBarsX100 > 0 ? seqLengthBarsX100 / 100.0 * 4.0 : notes::lengthFor(notes);
}
} // namespace corvel
