#pragma once
// The executive producer's plan of a build (the producer's sheet) and what a build hands to the
// producer. Plain values: the plan is copied into every posted result and into the picker's asks.

#include "corvel/library/BandAsk.h"
#include "corvel/library/Chords.h"
#include "corvel/library/Form.h"
#include "corvel/library/SongSheet.h"
#include "corvel/ui/CreateSettings.h"

#include <juce_core/juce_core.h>

#include <array>
#include <string>

namespace corvel::ui
{
struct ProducerSheet
{
    library::Target target;                                  // what the build asks of the library
    std::array<library::SlotAsk, library::kCreateStrips> slots {}; // one per strip
    std::string genreSheet;                                  // the chosen genres/<name>.md, or empty
    library::Progression progression;                        // at most 8 chords
    int swing = 50;                                          // 50..66
    int energy = 3;                                          // 1..5
    int hero = -1;                                           // the strip that carries the vibe, -1 none
    int hero2 = -1;                                          // the strip that supports it, never hero
    std::array<int, library::kCreateStrips> roles { -1, -1, -1, -1, -1, -1, -1, -1 }; // writer role 0..4, -1 none
    std::array<juce::String, library::kCreateStrips> intents; // one line each, at most 200 characters
    library::StripFlags kept {};                             // the request keeps the strip out of the build
    library::StripFlags notesOnly {};                        // the strip keeps its sample, gets a new part
    library::SongSheet song;                                 // the song form, only in a SONG build
    library::Form form;                                      // the form block of the chosen genre sheet
    bool ok = false;                                         // at least one strip has an instrument

    library::BandAsk bandAsk() const { return { target, slots }; }
};

/** What a build hands to the producer: the CREATE settings at the start of the build and the
    instrument each strip of the shown bank holds then (-1 empty). */
struct ProducerRequest
{
    CreateSettings create;
    std::array<int, library::kCreateStrips> stripInstruments { -1, -1, -1, -1, -1, -1, -1, -1 };
};
} // namespace corvel::ui
