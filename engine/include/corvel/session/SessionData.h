#pragma once
// One whole moment of the session: the body of a project document and of every scene cell.

#include "corvel/session/PlayerSettings.h"

#include <vector>

namespace corvel
{
constexpr int kPlayerCount = 24; // three banks of eight

struct SessionData
{
    int version = 1;
    double bpm = 124.0;
    int root = 0;         // 0 = C .. 11 = B
    bool minor = false;   // true exactly when mode is 0 in a snapshot
    int writtenRoot = -1; // key root the parts were written in; -1 = none
    int mode = 0;         // 0 minor, 1 major, 2 dorian, 3 phrygian, 4 mixolydian

    float masterVolume = 0.85f;
    float filterPos = 0.0f;
    float filterRes = 0.5f;
    float delayTimeNorm = 0.5f;
    bool delaySync = true;
    int delayFeel = 0; // 0 straight, 1 triplet, 2 dotted
    float delayFeedback = 0.35f;
    bool delayPingPong = false;
    float delayReturn = 1.0f;
    float reverbSize = 0.5f;
    float reverbDecay = 0.4f;
    float reverbDamp = 0.3f;
    float reverbReturn = 1.0f;
    bool sidechainOn = true;
    float scThresholdDb = -20.0f;
    float scRatio = 6.0f;
    float scAttackMs = 3.0f;
    float scReleaseMs = 180.0f;
    bool clipOn = false;
    float clipDriveDb = 0.0f;
    float clipCeilingDb = 0.0f;
    float clipSoft = 0.35f;
    bool compOn = false;
    float compThresholdDb = -12.0f;
    float compRatio = 3.0f;
    float compAttackMs = 10.0f;
    float compReleaseMs = 200.0f;
    float compMakeupDb = 0.0f;
    float compMix = 1.0f;
    bool limitOn = true;
    float limitCeilingDb = -0.3f;
    float limitReleaseMs = 120.0f;

    /** Index = player number. Empty by default; a snapshot has 24, but records from files may
        hold any count, so pair two records over min(24, both counts). */
    std::vector<PlayerSettings> players;
};

/** How many players two records share: min(24, both counts). */
int pairedPlayerCount(const SessionData& a, const SessionData& b);
} // namespace corvel
