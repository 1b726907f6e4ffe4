#pragma once
// The saved form of one player, as a project and every scene cell store it. Each member has a
// row in corvel/session/PlayerFields.h, which the reader, the writer, sameSound and applyTo walk;
// the initialisers here are the saved defaults, what a missing key reads as.

#include "corvel/session/Note.h"

#include <string>
#include <vector>

namespace corvel
{
struct PlayerState;

struct PlayerSettings
{
    std::string samplePath; // UTF-8; empty = no sample
    int mode = 0;           // PlayMode: 0 loop, 1 one-shot, 2 slice
    float markerL = 0.0f;
    float markerS = 0.0f;
    float markerE = 1.0f;
    bool linkSL = true;
    int loopLengthBarsX100 = 0;
    int sliceType = 2; // 0 manual, 1 beat grid, 2 transients
    int sliceGridDiv32 = 8;
    float transientAmount = 0.5f;
    std::vector<float> sliceManual; // fractions 0..1 of the sample
    int seqLengthBarsX100 = 0;      // 0 = taken from the notes
    int loopStartBarsX100 = 0;
    bool loopFollowsRoll = false;
    float sampleBpm = 124.0f;
    bool bpmManual = false;
    float pitchSemitones = 0.0f;
    float detuneCents = 0.0f;
    float fadeInMs = 0.0f;
    float fadeOutMs = 0.0f;
    bool gateOn = false;
    float gateReleaseMs = 60.0f;
    float volume = 0.85f;
    float delaySend = 0.0f;
    float reverbSend = 0.0f;
    float sidechainAmount = 0.0f;
    bool isSidechainSource = false;
    float eqHpFreq = 20.0f;
    float eqHpRes = 0.0f;
    float eqLpFreq = 20000.0f;
    float eqLpRes = 0.0f;
    float eqMidFreq = 1000.0f;
    float eqMidGainDb = 0.0f;
    float eqLowGainDb = 0.0f;
    float eqHighGainDb = 0.0f;
    float drive = 0.0f;
    // A saved player defaults to Signalsmith; a live player starts on engine 3. Both are wanted:
    // old projects without the field must keep opening on Signalsmith.
    int engine = 0; // StretchEngine: 0 Signalsmith, 1 Pitch, 2 Bungee, 3 RubberBand
    bool pitchMode = true;
    bool poly = false;
    int sigBlock = 4096;
    int sigInterval = 1024;
    float sigTonality = 0.0f;
    float sigFormant = 0.0f;
    bool sigFormantComp = false;
    float sigFormantBase = 0.0f;
    int bungeeHop = 0;
    // Rubber Band choices are carried for files that have them; no engine reads them yet.
    int rbEngine = 1;
    int rbWindow = 1;
    int rbTransients = 0;
    int rbDetector = 0;
    int rbPhase = 0;
    int rbPitchQuality = 1;
    bool rbSmoothing = false;
    bool rbStereoTog = true;
    bool rbFormantOn = false;
    float rbFormantScale = 0.0f;
    int family = 0;      // one of the eight instrument families
    int instrument = -1; // one of the eighteen instruments, -1 = none
    NoteList notes;
    NoteList fill; // one bar

    /** True when firing a scene needs neither a reload nor a new stretcher: everything that
        shapes the sound source is exactly equal. Mix, tone and the parts do not count. */
    static bool sameSound(const PlayerSettings& a, const PlayerSettings& b);

    /** Copies a saved player into a live one: the sound, slicing and stretch settings always,
        the mix (volume, sends, sidechain, EQ, drive) only with `mix`. With `jump` the glided
        settings take their values at once instead of gliding. Sample, notes, fill and manual
        slices are the caller's. Which is which: the rows of corvel/session/PlayerFields.h. */
    static void applyTo(const PlayerSettings& saved, PlayerState& live, bool jump, bool mix);

    /** Length in beats of a pattern made from `notes`. */
    double patternLengthBeats() const;
};
} // namespace corvel
