// The engine's settings to and from a whole session record.

#include "corvel/audio/Engine.h"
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
    s.mode = p.mode;
    s.markerL = p.markerL.target();
    s.markerS = p.markerS.target();
    s.markerE = p.markerE.target();
    s.linkSL = p.linkSL;
    s.sliceType = p.sliceType;
    s.sliceGridDiv32 = p.sliceGridDiv32;
    s.transientAmount = p.transientAmount;
    s.loopLengthBarsX100 = p.loopLengthBarsX100;
    s.seqLengthBarsX100 = p.seqLengthBarsX100;
    s.loopStartBarsX100 = p.loopStartBarsX100;
    s.loopFollowsRoll = p.loopFollowsRoll;
    s.sampleBpm = p.sampleBpm.target();
    s.bpmManual = p.bpmManual;
    s.pitchSemitones = p.pitchSemitones.target();
    s.detuneCents = p.detuneCents.target();
    s.fadeInMs = p.fadeInMs.target();
    s.fadeOutMs = p.fadeOutMs.target();
    s.gateOn = p.gateOn;
    s.gateReleaseMs = p.gateReleaseMs.target();

    s.engine = p.engine;
    s.pitchMode = p.pitchMode;
    s.poly = p.poly;
    s.sigBlock = p.sigBlock;
    s.sigInterval = p.sigInterval;
    s.sigTonality = p.sigTonality;
    s.sigFormant = p.sigFormant;
    s.sigFormantComp = p.sigFormantComp;
    s.sigFormantBase = p.sigFormantBase;
    s.bungeeHop = p.bungeeHop;
    s.rbEngine = p.rbEngine;
    s.rbWindow = p.rbWindow;
    s.rbTransients = p.rbTransients;
    s.rbDetector = p.rbDetector;
    s.rbPhase = p.rbPhase;
    s.rbPitchQuality = p.rbPitchQuality;
    s.rbSmoothing = p.rbSmoothing;
    s.rbStereoTog = p.rbStereoTog;
    s.rbFormantOn = p.rbFormantOn;
    s.rbFormantScale = p.rbFormantScale;

    s.volume = p.volume.target();
    s.delaySend = p.delaySend.target();
    s.reverbSend = p.reverbSend.target();
    s.sidechainAmount = p.sidechainAmount.target();
    s.isSidechainSource = p.isSidechainSource;
    s.eqHpFreq = p.eqHpFreq.target();
    s.eqHpRes = p.eqHpRes.target();
    s.eqLpFreq = p.eqLpFreq.target();
    s.eqLpRes = p.eqLpRes.target();
    s.eqMidFreq = p.eqMidFreq.target();
    s.eqMidGainDb = p.eqMidGainDb.target();
    s.eqLowGainDb = p.eqLowGainDb.target();
    s.eqHighGainDb = p.eqHighGainDb.target();
    s.drive = p.drive.target();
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
