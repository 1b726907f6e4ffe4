#pragma once

#include "corvel/audio/Param.h"

#include <atomic>
#include <cstdint>

namespace corvel
{
struct SessionData;

/** The live settings of the master bus and the meters the audio thread writes back for the views.
    The message thread writes settings by plain stores (a Param's `value`, or the flag); the master
    chain reads them once per block. Meters are written by the audio thread only. */
struct MasterState
{
    using P = Param<float>;
    template <typename T>
    using Field = std::atomic<T>;

    P filterPos{ 0.0f };
    P filterRes{ 0.5f };
    P delayTimeNorm{ 0.5f };
    Field<bool> delaySync{ true };
    Field<int32_t> delayFeel{ 0 }; // 0 straight, 1 triplet, 2 dotted
    P delayFeedback{ 0.35f };
    Field<bool> delayPingPong{ false };
    P delayReturn{ 1.0f };

    // The delay line's tone, laid out like a player's EQ; live only, never saved.
    P eqHpFreq{ 20.0f };
    P eqHpRes{ 0.0f };
    P eqLpFreq{ 20000.0f };
    P eqLpRes{ 0.0f };
    P eqMidFreq{ 1000.0f };
    P eqMidGainDb{ 0.0f };
    P eqLowGainDb{ 0.0f };
    P eqHighGainDb{ 0.0f };

    P reverbSize{ 0.5f };
    P reverbDecay{ 0.4f };
    P reverbDamp{ 0.3f };
    P reverbReturn{ 1.0f };
    Field<bool> sidechainOn{ true };
    P scThresholdDb{ -20.0f };
    P scRatio{ 6.0f };
    P scAttackMs{ 3.0f };
    P scReleaseMs{ 180.0f };
    Field<bool> clipOn{ false };
    P clipDriveDb{ 0.0f };
    P clipCeilingDb{ 0.0f };
    P clipSoft{ 0.35f };
    Field<bool> compOn{ false };
    P compThresholdDb{ -12.0f };
    P compRatio{ 3.0f };
    P compAttackMs{ 10.0f };
    P compReleaseMs{ 200.0f };
    P compMakeupDb{ 0.0f };
    P compMix{ 1.0f };
    Field<bool> limitOn{ true };
    P limitCeilingDb{ -0.3f };
    P limitReleaseMs{ 120.0f };
    P masterVolume{ 0.85f };

    // Meters (audio thread writes, views read).
    Field<float> outputPeak{ 0.0f }; // falls by 0.92 per block
    Field<float> chainMeters[3]{ { 0.0f },
                                 { 0.0f },
                                 { 0.0f } }; // compressor envelope, limiter reduction, -clipper overshoot (dB)
    Field<float> sidechainPeak{ 0.0f };      // peak of the sidechain source bus in the last block
    Field<float> sidechainGainOut{ 1.0f };   // ducking gain at the end of the last block

    /** Calls f(Param&) for every Param, saved or not. */
    template <typename F>
    void forEachParam(F&& f)
    {
        for (P* p : { &filterPos,       &filterRes,      &delayTimeNorm, &delayFeedback, &delayReturn,   &eqHpFreq,
                      &eqHpRes,         &eqLpFreq,       &eqLpRes,       &eqMidFreq,     &eqMidGainDb,   &eqLowGainDb,
                      &eqHighGainDb,    &reverbSize,     &reverbDecay,   &reverbDamp,    &reverbReturn,  &scThresholdDb,
                      &scRatio,         &scAttackMs,     &scReleaseMs,   &clipDriveDb,   &clipCeilingDb, &clipSoft,
                      &compThresholdDb, &compRatio,      &compAttackMs,  &compReleaseMs, &compMakeupDb,  &compMix,
                      &limitCeilingDb,  &limitReleaseMs, &masterVolume })
            f(*p);
    }
};

/** Copies the 32 saved master settings of a session into the live state: each Param as its new
    target (or at once with `jump`), the switches and the delay feel as plain values. */
void applyMaster(const SessionData& from, MasterState& to, bool jump);

/** Reads the target of each of the 32 saved master settings back into a session record. */
void snapshotMaster(const MasterState& from, SessionData& to);
} // namespace corvel
