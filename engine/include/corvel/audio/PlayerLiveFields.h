#pragma once
// The live side of a saved player's rows (corvel/session/PlayerFields.h): for each field that
// PlayerSettings::applyTo copies, the PlayerState member it lands in, and for the stretcher's
// own settings the StretchParams member that PlayerState::stretchParams copies it to. A Param
// member glides (unless applyTo is asked to jump); an atomic takes the value at once. A live
// player may start elsewhere than a saved one: engine 3 against 0, pitchMode off against on.
//
// A tuple, not an array of variants: the walks unfold at compile time into the plain loads and
// stores they replace, since stretchParams runs on the audio thread for every block.

#include "corvel/audio/PlayerState.h"
#include "corvel/audio/Stretcher.h"
#include "corvel/session/PlayerFields.h"

#include <atomic>
#include <cstddef>
#include <iterator>
#include <tuple>
#include <type_traits>

namespace corvel::playerfields
{
template <typename Saved, typename Live, typename Stretch>
struct LiveField
{
    static_assert(std::is_same_v<Live, std::atomic<Saved>> || std::is_same_v<Live, Param<Saved>>,
                  "a live member holds the saved member's type");
    static_assert(std::is_same_v<Stretch, std::nullptr_t> || std::is_same_v<Stretch, Saved StretchParams::*>,
                  "a stretch setting holds the saved member's type");

    Saved PlayerSettings::*saved;
    Live PlayerState::*live;
    Stretch stretch; // nullptr where the stretcher does not read it
    Applied applied; // the saved row's, looked up by the compiler
};

template <typename Saved, typename Live, typename Stretch = std::nullptr_t>
constexpr auto live(Saved PlayerSettings::*saved, Live PlayerState::*member, Stretch stretch = nullptr)
{
    const Field* row = rowOf(saved);
    return LiveField<Saved, Live, Stretch>{ saved, member, stretch,
                                            row != std::end(kFields) ? row->applied : kNotLive };
}

// In the order applyTo has always stored them in: the sound, then the mix.
// clang-format off
inline constexpr auto kLiveFields = std::make_tuple(
    live(&PlayerSettings::mode,               &PlayerState::mode),
    live(&PlayerSettings::markerL,            &PlayerState::markerL),
    live(&PlayerSettings::markerS,            &PlayerState::markerS),
    live(&PlayerSettings::markerE,            &PlayerState::markerE),
    live(&PlayerSettings::linkSL,             &PlayerState::linkSL),
    live(&PlayerSettings::sliceType,          &PlayerState::sliceType),
    live(&PlayerSettings::sliceGridDiv32,     &PlayerState::sliceGridDiv32),
    live(&PlayerSettings::transientAmount,    &PlayerState::transientAmount),
    live(&PlayerSettings::loopLengthBarsX100, &PlayerState::loopLengthBarsX100),
    live(&PlayerSettings::seqLengthBarsX100,  &PlayerState::seqLengthBarsX100),
    live(&PlayerSettings::loopStartBarsX100,  &PlayerState::loopStartBarsX100),
    live(&PlayerSettings::loopFollowsRoll,    &PlayerState::loopFollowsRoll),
    live(&PlayerSettings::sampleBpm,          &PlayerState::sampleBpm),
    live(&PlayerSettings::bpmManual,          &PlayerState::bpmManual),
    live(&PlayerSettings::pitchSemitones,     &PlayerState::pitchSemitones),
    live(&PlayerSettings::detuneCents,        &PlayerState::detuneCents),
    live(&PlayerSettings::fadeInMs,           &PlayerState::fadeInMs),
    live(&PlayerSettings::fadeOutMs,          &PlayerState::fadeOutMs),
    live(&PlayerSettings::gateOn,             &PlayerState::gateOn),
    live(&PlayerSettings::gateReleaseMs,      &PlayerState::gateReleaseMs),
    // The engine, block and interval reach a stretcher through settingsParams, which the feeder
    // reads on every sweep; the engine there also follows pitch mode and POLY.
    live(&PlayerSettings::engine,             &PlayerState::engine),
    live(&PlayerSettings::pitchMode,          &PlayerState::pitchMode),
    live(&PlayerSettings::poly,               &PlayerState::poly),
    live(&PlayerSettings::sigBlock,           &PlayerState::sigBlock),
    live(&PlayerSettings::sigInterval,        &PlayerState::sigInterval),
    live(&PlayerSettings::sigTonality,        &PlayerState::sigTonality,        &StretchParams::sigTonality),
    live(&PlayerSettings::sigFormant,         &PlayerState::sigFormant,         &StretchParams::sigFormant),
    live(&PlayerSettings::sigFormantComp,     &PlayerState::sigFormantComp,     &StretchParams::sigFormantComp),
    live(&PlayerSettings::sigFormantBase,     &PlayerState::sigFormantBase,     &StretchParams::sigFormantBase),
    live(&PlayerSettings::bungeeHop,          &PlayerState::bungeeHop,          &StretchParams::bungeeHop),
    live(&PlayerSettings::rbEngine,           &PlayerState::rbEngine,           &StretchParams::rbEngine),
    live(&PlayerSettings::rbWindow,           &PlayerState::rbWindow,           &StretchParams::rbWindow),
    live(&PlayerSettings::rbTransients,       &PlayerState::rbTransients,       &StretchParams::rbTransients),
    live(&PlayerSettings::rbDetector,         &PlayerState::rbDetector,         &StretchParams::rbDetector),
    live(&PlayerSettings::rbPhase,            &PlayerState::rbPhase,            &StretchParams::rbPhase),
    live(&PlayerSettings::rbPitchQuality,     &PlayerState::rbPitchQuality,     &StretchParams::rbPitchQuality),
    live(&PlayerSettings::rbSmoothing,        &PlayerState::rbSmoothing,        &StretchParams::rbSmoothing),
    live(&PlayerSettings::rbStereoTog,        &PlayerState::rbStereoTog,        &StretchParams::rbStereoTog),
    live(&PlayerSettings::rbFormantOn,        &PlayerState::rbFormantOn,        &StretchParams::rbFormantOn),
    live(&PlayerSettings::rbFormantScale,     &PlayerState::rbFormantScale,     &StretchParams::rbFormantScale),

    live(&PlayerSettings::volume,             &PlayerState::volume),
    live(&PlayerSettings::delaySend,          &PlayerState::delaySend),
    live(&PlayerSettings::reverbSend,         &PlayerState::reverbSend),
    live(&PlayerSettings::sidechainAmount,    &PlayerState::sidechainAmount),
    live(&PlayerSettings::isSidechainSource,  &PlayerState::isSidechainSource),
    live(&PlayerSettings::eqHpFreq,           &PlayerState::eqHpFreq),
    live(&PlayerSettings::eqHpRes,            &PlayerState::eqHpRes),
    live(&PlayerSettings::eqLpFreq,           &PlayerState::eqLpFreq),
    live(&PlayerSettings::eqLpRes,            &PlayerState::eqLpRes),
    live(&PlayerSettings::eqMidFreq,          &PlayerState::eqMidFreq),
    live(&PlayerSettings::eqMidGainDb,        &PlayerState::eqMidGainDb),
    live(&PlayerSettings::eqLowGainDb,        &PlayerState::eqLowGainDb),
    live(&PlayerSettings::eqHighGainDb,       &PlayerState::eqHighGainDb),
    live(&PlayerSettings::drive,              &PlayerState::drive));
// clang-format on

/** Calls `visit(field)` for each live row, unfolded: no loop, no allocation, no lock. */
template <typename Visit>
void forEachLive(Visit&& visit)
{
    std::apply([&](const auto&... field) { (visit(field), ...); }, kLiveFields);
}

/** What a capture saves: the target a glide is heading for, not where it is. */
template <typename T>
T liveValue(const std::atomic<T>& live)
{
    return live.load();
}

template <typename T>
T liveValue(const Param<T>& live)
{
    return live.target();
}

} // namespace corvel::playerfields
