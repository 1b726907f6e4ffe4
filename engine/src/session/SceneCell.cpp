#include "corvel/session/SceneCell.h"

namespace corvel
{
SceneCell SceneCell::withCurrentSounds(const SceneCell& cell, const SessionData& current)
{
    SceneCell copy = cell;
    const int count = pairedPlayerCount(copy.session, current);
    for (int i = 0; i < count; ++i)
    {
        const auto& now = current.players[(size_t) i];
        if (! copy.running[(size_t) i] || now.samplePath.empty())
            continue;
        auto& player = copy.session.players[(size_t) i];
        const auto& own = cell.session.players[(size_t) i];
        player = now;
        player.notes = own.notes;
        player.fill = own.fill;
        player.seqLengthBarsX100 = own.seqLengthBarsX100;
    }
    return copy;
}
} // namespace corvel
