#pragma once
// The pending change a fired grid cell becomes. The main window builds it, then hands the whole
// object to the engine, which applies it at its bar; the patterns and samples in it are
// immutable once shared.

#include "corvel/session/Pattern.h"
#include "corvel/session/SessionData.h"

#include <array>
#include <cstdint>
#include <memory>

namespace corvel
{
struct SampleData;
using SampleDataPtr = std::shared_ptr<const SampleData>;

struct LaunchSlot
{
    bool run = false;       // the player runs in the cell
    SampleDataPtr sample;   // set only when the sound changes
    PatternPtr pattern;     // set only when the notes change and the cell has notes
    PatternPtr fillPattern; // set only when the fill changes and the cell has one
    bool fillChanged = false;
    bool soundChanged = false;
    bool notesChanged = false;
    bool audible = false;
    bool slotApplied = false; // written by the engine
};

struct SceneLaunch
{
    SessionData session;
    double tempo = 0.0; // 0 keeps the current tempo
    int playersOnly = 0;
    std::int64_t launchBar = -1; // negative: the next bar
    std::array<LaunchSlot, kPlayerCount> slots;
    bool applied = false; // written by the engine
};
} // namespace corvel
