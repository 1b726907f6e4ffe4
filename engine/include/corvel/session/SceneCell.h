#pragma once
// One cell of the scene grid: a saved moment with per-player flags and extra note lists.

#include "corvel/session/SceneLaunch.h"
#include "corvel/session/SessionData.h"

#include <array>
#include <memory>
#include <string>

namespace corvel
{
/** Whether a launch, drop or pad press takes the whole moment or only the players' parts. */
enum class SceneScope : int
{
    Full = 0,
    Midi = 1,
};

using PlayerFlags = std::array<bool, kPlayerCount>;
using PlayerNoteLists = std::array<NoteList, kPlayerCount>;

struct SceneCell
{
    bool used = false; // every other field counts only when set
    std::string name;  // UTF-8
    SessionData session;
    PlayerFlags running{};
    PlayerFlags silent{}; // runs but is not heard
    bool knobs = false;   // firing restores the whole moment
    bool fill = false;    // the cell is a fill or transition
    PlayerNoteLists fills;
    PlayerNoteLists variant; // replaces a player's notes when a variant plan step fires the cell

    /** The launch for firing `cell` over the `current` session. `samples` holds, per player, the
        sample already loaded for the cell's sample path. Players beyond either session's count
        keep empty slots. */
    static std::unique_ptr<SceneLaunch> buildLaunch(const SceneCell& cell, const SessionData& current,
                                                    const std::array<SampleDataPtr, kPlayerCount>& samples,
                                                    bool playersOnly);

    /** A copy whose running players keep the cell's parts but sound like the current session, so
        that playing only the parts leaves the musician's sounds alone. */
    static SceneCell withCurrentSounds(const SceneCell& cell, const SessionData& current);
};
} // namespace corvel
