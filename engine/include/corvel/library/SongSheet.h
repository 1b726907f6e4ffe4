#pragma once
// The song of a build: the producer's song block, the musician's CREATE song settings and the
// genre's form made into at most one section per kind, an anchor, a play order and a fill band.

#include "corvel/library/Chords.h"
#include "corvel/library/Form.h"
#include "corvel/session/PlanStep.h"

#include <array>
#include <string>
#include <vector>

namespace corvel::library
{
inline constexpr int kCreateStrips = 8;
inline constexpr int kMaxSectionChords = 8;
inline constexpr size_t kMaxIntentChars = 200;

using SectionSwitches = std::array<bool, kSectionKindCount>; // index = kind
using PinnedEnergies = std::array<int, kSectionKindCount>;   // index = kind; 0 or less = not pinned
using StripFlags = std::array<bool, kCreateStrips>;

/** The song block of the producer's answer, as its reader fills it when CREATE asks for a song.
    Everything is as the model wrote it: makeSongSheet checks and bounds it. */
struct SongBlockSection
{
    std::string type; // a section word ("chorus", "drop", ...)
    std::string name;
    int bars = 0;
    int energy = 0;
    std::vector<int> plays;             // strip numbers 0..7 as written
    std::array<std::string, 8> intents; // index = strip
    Progression progression;
    bool fill = false;
};

struct SongBlock
{
    std::string anchor;                     // a section word
    std::vector<SongBlockSection> sections; // answer order
    std::vector<std::string> order;         // section words, repeats allowed
    std::vector<int> fillBand;              // strip numbers as written
};

struct SongSection
{
    int type = 3;
    std::string name;
    int bars = 8;   // 1..128
    int energy = 3; // 1..5
    StripFlags plays{};
    std::array<std::string, kCreateStrips> intents; // what changes from the anchor, per strip
    Progression progression;                        // at most 8; empty = the session progression
    bool fill = false;                              // the seam out of this section is a fill
};

struct SongSheet
{
    int anchor = -1; // the section written first and placed on the strips; -1 = no song
    std::vector<SongSection> sections;
    std::vector<int> order; // section indices in play order, repeats allowed
    StripFlags fillBand{};

    /** The first section of the kind, or -1. */
    int indexOfKind(int kind) const;
    /** The distinct valid indices of `order` in order of first appearance. */
    std::vector<int> sectionsInOrder() const;
    /** The section at this position of `order` was visited earlier (a variant visit). */
    bool repeatsEarlier(int position) const;
    /** A scene row's plan for the given column of each section (-1 = no column). */
    SongPlan planSteps(const std::vector<int>& columns) const;
};

/** Any switch on; all off is a loop build. */
bool wantsSong(const SectionSwitches& switches);

/** `strips` says which CREATE strips take part (the plan gave them an instrument). */
SongSheet makeSongSheet(const SongBlock& block, const SectionSwitches& switches, const PinnedEnergies& pinned,
                        const Form& form, const StripFlags& strips);

/** 0.6, 0.7, 0.8, 0.9 or 1.0 for energy 1..5 (cut into that range). */
float energyVelocityScale(int energy);
} // namespace corvel::library
