#include "corvel/audio/PlayerLiveFields.h"
#include "corvel/audio/PlayerState.h"
#include "corvel/session/PlayerSettings.h"

namespace corvel
{
namespace
{
template <typename T>
void setLive(std::atomic<T>& live, T value, bool)
{
    live.store(value);
}

template <typename T>
void setLive(Param<T>& live, T value, bool jump)
{
    if (jump)
        live.jump(value);
    else
        live.set(value);
}
} // namespace

// Runs on the audio thread for a launch: the walk unfolds into plain stores.
void PlayerSettings::applyTo(const PlayerSettings& s, PlayerState& p, bool jump, bool mix)
{
    playerfields::forEachLive([&](const auto& field) {
        if (field.applied == playerfields::kAppliedWithMix && ! mix)
            return;
        setLive(p.*field.live, s.*field.saved, jump);
    });
}
} // namespace corvel
