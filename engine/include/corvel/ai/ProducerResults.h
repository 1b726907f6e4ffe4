#pragma once
// What a build posts to the message thread. Every result is a deep value: it is moved into the
// posted call and never points back at the producer.

#include "corvel/library/Fill.h"
#include "corvel/library/SongSheet.h"
#include "corvel/library/Transition.h"
#include "corvel/session/Pattern.h"

#include <juce_core/juce_core.h>

#include <array>
#include <string>
#include <vector>

namespace corvel::ui
{
/** One part per CREATE slot; a fresh one is empty and 16.0 beats long, as every build starts. */
using StripParts = std::array<Pattern, library::kCreateStrips>;

/** The eight default patterns of a build. */
inline StripParts defaultBuildPatterns() { return {}; }

/** What one writer job delivers. */
struct SectionResult
{
    int role = -1;
    int wave = 1;
    StripParts parts{};
    std::array<std::vector<std::string>, library::kCreateStrips> styles; // at most three each
    library::StripFlags strips{};                                        // the role's strips
    juce::String error;                                                  // empty on success
};

/** The parts of one song section for the eight strips. */
struct SectionParts
{
    StripParts parts{};
    library::StripFlags written{};
};

/** What one arranger job delivers. */
struct SongResult
{
    int role = -1;
    std::vector<SectionParts> parts;    // one per section, sheet order
    std::vector<SectionParts> variants; // the second-visit variants, same shape
    library::StripFlags strips{};
    juce::String error;
};

/** What the fills job delivers. */
struct FillsResult
{
    int role = -1;
    std::vector<library::Fill> fills;
    bool fromProducer = false; // from the model's answer rather than the genre sheet
    juce::String error;
};

/** What the transitions job delivers. */
struct TransResult
{
    int role = -1;
    std::vector<library::Transition> transitions; // at most one per section
    juce::String error;
};

} // namespace corvel::ui
