// The engine's settings to and from a whole session record.

#include "corvel/audio/Engine.h"
#include "corvel/audio/PlayerLiveFields.h"
#include "corvel/audio/Transport.h"

#include <algorithm>

namespace corvel
{
namespace
{
constexpr double kFillBeats = 4.0;

/** The saved form of what PlayerSettings::applyTo copies into a live player. */
PlayerSettings savedFormOf(const PlayerState& p)
{
    PlayerSettings s;
    playerfields::forEachLive([&](const auto& field) { s.*field.saved = playerfields::liveValue(p.*field.live); });
    return s;
}
} // namespace

void Engine::snapshot(SessionData& out, Engine& engine, Transport& transport)
{
    out = SessionData{};
    // A tempo asked for but not yet taken by a block (no device running) is the musician's.
    const double pending = transport.pendingBpm.load();
    out.bpm = pending > 0.0 ? pending : transport.tempo();
    snapshotMaster(engine.master, out);
    out.players.clear();
    for (int i = 0; i < kPlayers; ++i)
        out.players.push_back(savedFormOf(engine.player(i)));
}

void Engine::restore(const SessionData& session, Engine& engine, Transport& transport, EmptyParts emptyParts)
{
    transport.setTempo(session.bpm);
    applyMaster(session, engine.master, true);

    const int count = std::min<int>(kPlayers, (int) session.players.size());
    const bool clear = emptyParts == EmptyParts::kClear;
    for (int i = 0; i < count; ++i)
    {
        const PlayerSettings& saved = session.players[(size_t) i];
        PlayerState& live = engine.player(i);
        PlayerSettings::applyTo(saved, live, true, true);
        // A full ring drops the new part; the player goes on with the one it has.
        if (! saved.notes.empty() || clear)
            live.patternIn.push(makePattern(saved.notes, saved.patternLengthBeats()));
        if (! saved.fill.empty() || clear)
            live.fillIn.push(makePattern(saved.fill, kFillBeats));
    }
}
} // namespace corvel
