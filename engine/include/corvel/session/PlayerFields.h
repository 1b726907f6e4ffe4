#pragma once
// Every field of a saved player, once: its JSON key (the rows are in the order the project text
// has them), whether it is part of the sound, and how PlayerSettings::applyTo reaches the live
// player. The project reader and writer and sameSound walk these rows; the live side adds the
// PlayerState member of each applied row (corvel/audio/PlayerLiveFields.h). A field's saved
// default is its initialiser in PlayerSettings: a fresh record is what a missing key reads as.
// A new member of PlayerSettings is one row here (and, when applyTo copies it, one beside its
// PlayerState member); the build fails without them.

#include "corvel/session/PlayerSettings.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace corvel::playerfields
{
/** Part of PlayerSettings::sameSound: a change means a reload or a new stretcher. */
enum Sound : bool
{
    kNotSound = false,
    kSound = true,
};

/** How PlayerSettings::applyTo reaches the live player. kNotLive: no live value; the window
    or the launch brings it (sample, parts, manual slices, the strip's instrument). */
enum Applied : std::uint8_t
{
    kNotLive,
    kApplied,        // always
    kAppliedWithMix, // only when the mix is asked for
};

/** Whether the writer leaves the key out of the text while the list is empty. */
enum Written : bool
{
    kEvenEmpty = false,
    kWhenNotEmpty = true,
};

struct Field
{
    using Member
        = std::variant<std::string PlayerSettings::*, int PlayerSettings::*, float PlayerSettings::*,
                       bool PlayerSettings::*, std::vector<float> PlayerSettings::*, NoteList PlayerSettings::*>;

    Member member;
    const char* key;
    Sound sound;
    Applied applied;
    Written written = kEvenEmpty;
};

// clang-format off
inline constexpr Field kFields[] = {
    // member                              key                   sound       applied
    { &PlayerSettings::samplePath,         "samplePath",         kSound,     kNotLive },
    { &PlayerSettings::mode,               "mode",               kSound,     kApplied },
    { &PlayerSettings::markerL,            "markerL",            kSound,     kApplied },
    { &PlayerSettings::markerS,            "markerS",            kSound,     kApplied },
    { &PlayerSettings::markerE,            "markerE",            kSound,     kApplied },
    { &PlayerSettings::linkSL,             "linkSL",             kSound,     kApplied },
    { &PlayerSettings::loopLengthBarsX100, "loopLengthBarsX100", kSound,     kApplied },
    // Read after loopLengthBarsX100: older files had one length for both.
    { &PlayerSettings::seqLengthBarsX100,  "seqLengthBarsX100",  kSound,     kApplied },
    { &PlayerSettings::loopStartBarsX100,  "loopStartBarsX100",  kSound,     kApplied },
    { &PlayerSettings::loopFollowsRoll,    "loopFollowsRoll",    kSound,     kApplied },
    { &PlayerSettings::sampleBpm,          "sampleBpm",          kSound,     kApplied },
    { &PlayerSettings::bpmManual,          "bpmManual",          kSound,     kApplied },
    { &PlayerSettings::pitchSemitones,     "pitchSemitones",     kNotSound,  kApplied },
    { &PlayerSettings::detuneCents,        "detuneCents",        kNotSound,  kApplied },
    { &PlayerSettings::fadeInMs,           "fadeInMs",           kSound,     kApplied },
    { &PlayerSettings::fadeOutMs,          "fadeOutMs",          kSound,     kApplied },
    { &PlayerSettings::gateOn,             "gateOn",             kNotSound,  kApplied },
    { &PlayerSettings::gateReleaseMs,      "gateReleaseMs",      kNotSound,  kApplied },
    { &PlayerSettings::volume,             "volume",             kNotSound,  kAppliedWithMix },
    { &PlayerSettings::delaySend,          "delaySend",          kNotSound,  kAppliedWithMix },
    { &PlayerSettings::reverbSend,         "reverbSend",         kNotSound,  kAppliedWithMix },
    { &PlayerSettings::sidechainAmount,    "sidechainAmount",    kNotSound,  kAppliedWithMix },
    { &PlayerSettings::isSidechainSource,  "isSidechainSource",  kNotSound,  kAppliedWithMix },
    { &PlayerSettings::eqHpFreq,           "eqHpFreq",           kNotSound,  kAppliedWithMix },
    { &PlayerSettings::eqHpRes,            "eqHpRes",            kNotSound,  kAppliedWithMix },
    { &PlayerSettings::eqLpFreq,           "eqLpFreq",           kNotSound,  kAppliedWithMix },
    { &PlayerSettings::eqLpRes,            "eqLpRes",            kNotSound,  kAppliedWithMix },
    { &PlayerSettings::eqMidFreq,          "eqMidFreq",          kNotSound,  kAppliedWithMix },
    { &PlayerSettings::eqMidGainDb,        "eqMidGainDb",        kNotSound,  kAppliedWithMix },
    { &PlayerSettings::eqLowGainDb,        "eqLowGainDb",        kNotSound,  kAppliedWithMix },
    { &PlayerSettings::eqHighGainDb,       "eqHighGainDb",       kNotSound,  kAppliedWithMix },
    { &PlayerSettings::drive,              "drive",              kNotSound,  kAppliedWithMix },
    { &PlayerSettings::engine,             "engine",             kSound,     kApplied },
    { &PlayerSettings::pitchMode,          "pitchMode",          kSound,     kApplied },
    { &PlayerSettings::poly,               "poly",               kSound,     kApplied },
    { &PlayerSettings::sigBlock,           "sigBlock",           kSound,     kApplied },
    { &PlayerSettings::sigInterval,        "sigInterval",        kSound,     kApplied },
    { &PlayerSettings::sigTonality,        "sigTonality",        kSound,     kApplied },
    { &PlayerSettings::sigFormant,         "sigFormant",         kSound,     kApplied },
    { &PlayerSettings::sigFormantComp,     "sigFormantComp",     kSound,     kApplied },
    { &PlayerSettings::sigFormantBase,     "sigFormantBase",     kSound,     kApplied },
    { &PlayerSettings::bungeeHop,          "bungeeHop",          kSound,     kApplied },
    { &PlayerSettings::rbEngine,           "rbEngine",           kSound,     kApplied },
    { &PlayerSettings::rbWindow,           "rbWindow",           kSound,     kApplied },
    { &PlayerSettings::rbTransients,       "rbTransients",       kSound,     kApplied },
    { &PlayerSettings::rbDetector,         "rbDetector",         kSound,     kApplied },
    { &PlayerSettings::rbPhase,            "rbPhase",            kSound,     kApplied },
    { &PlayerSettings::rbPitchQuality,     "rbPitchQuality",     kSound,     kApplied },
    { &PlayerSettings::rbSmoothing,        "rbSmoothing",        kSound,     kApplied },
    { &PlayerSettings::rbStereoTog,        "rbStereoTog",        kSound,     kApplied },
    { &PlayerSettings::rbFormantOn,        "rbFormantOn",        kSound,     kApplied },
    { &PlayerSettings::rbFormantScale,     "rbFormantScale",     kSound,     kApplied },
    { &PlayerSettings::family,             "family",             kNotSound,  kNotLive },
    { &PlayerSettings::instrument,         "instrument",         kNotSound,  kNotLive },
    { &PlayerSettings::notes,              "notes",              kNotSound,  kNotLive },
    { &PlayerSettings::fill,               "fill",               kNotSound,  kNotLive,  kWhenNotEmpty },
    { &PlayerSettings::sliceType,          "sliceType",          kSound,     kApplied },
    { &PlayerSettings::sliceGridDiv32,     "sliceGridDiv32",     kSound,     kApplied },
    { &PlayerSettings::transientAmount,    "transientAmount",    kSound,     kApplied },
    { &PlayerSettings::sliceManual,        "sliceManual",        kSound,     kNotLive },
};
// clang-format on

/** Calls `visit(field, member)` for each row, the member as its typed pointer. */
template <typename Visit>
void forEach(Visit&& visit)
{
    for (const Field& field : kFields)
        std::visit([&](auto member) { visit(field, member); }, field.member);
}

/** The row of a member (a pointer to kFields' end when it has none), found by the compiler. */
template <typename T>
constexpr const Field* rowOf(T PlayerSettings::*member)
{
    for (const Field& field : kFields)
        if (field.member == Field::Member(member))
            return &field;
    return std::end(kFields);
}

} // namespace corvel::playerfields
