// Building the launch a fired cell becomes: only what differs from the session playing now is
// handed over, so the engine swaps no more than it must.

#include "corvel/session/SceneLaunch.h"

#include "corvel/session/SceneCell.h"

namespace corvel
{
std::unique_ptr<SceneLaunch> SceneCell::buildLaunch(const SceneCell& cell, const SessionData& current,
                                                    const std::array<SampleDataPtr, kPlayerCount>& samples,
                                                    bool playersOnly)
{
    auto launch = std::make_unique<SceneLaunch>();
    launch->session = cell.session;
    launch->playersOnly = playersOnly ? 1 : 0;
    launch->tempo = playersOnly ? 0.0 : cell.session.bpm;
    launch->launchBar = -1;

    const int count = pairedPlayerCount(cell.session, current);
    for (int i = 0; i < count; ++i)
    {
        if (! cell.running[(size_t) i])
            continue;
        const auto& next = cell.session.players[(size_t) i];
        const auto& now = current.players[(size_t) i];
        auto& slot = launch->slots[(size_t) i];
        slot.run = true;
        slot.audible = ! cell.silent[(size_t) i];

        slot.soundChanged = ! PlayerSettings::sameSound(next, now);
        if (slot.soundChanged && ! next.samplePath.empty())
            slot.sample = samples[(size_t) i];

        slot.notesChanged = ! notes::sameNotes(next.notes, now.notes);
        if (slot.notesChanged && ! next.notes.empty())
            slot.pattern = makePattern(next.notes, next.patternLengthBeats());

        slot.fillChanged = ! notes::sameNotes(next.fill, now.fill);
        if (slot.fillChanged && ! next.fill.empty())
            slot.fillPattern = makePattern(next.fill, 4.0);
    }
    return launch;
}
} // namespace corvel
