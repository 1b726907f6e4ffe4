#pragma once
// What an instrument says about voicing: a recorded chord is poly, a keyboard or a lead line mono.

#include <cstdint>
#include <optional>

namespace corvel::library
{
struct VoicingGuess
{
    int32_t voicing; // 0 mono, 1 poly
    float confidence;
};

/** Poly at 0.85 for chords, mono at 0.7 for keys/piano and leads, nothing for the others. */
inline std::optional<VoicingGuess> voicingOf(int32_t instrument)
{
    constexpr int32_t kKeysPiano = 12, kChords = 13, kLeads = 14;
    if (instrument == kChords)
        return VoicingGuess{ 1, 0.85f };
    if (instrument == kKeysPiano || instrument == kLeads)
        return VoicingGuess{ 0, 0.7f };
    return std::nullopt;
}
} // namespace corvel::library
