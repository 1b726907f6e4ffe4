#pragma once
// The song block of the producer's answer, as its reader fills it when CREATE asks for a song.
// Everything is as the model wrote it: makeSongSheet checks and bounds it.

#include "corvel/library/Chords.h"

#include <array>
#include <string>
#include <vector>

namespace corvel::library
{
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
} // namespace corvel::library
