#pragma once
// The JSON object form of the scene grid, stored under "scenes" in a project.

#include "corvel/session/SceneGrid.h"

#include <juce_core/juce_core.h>

namespace corvel::project
{
/** Grids larger than this would take gigabytes; a document asking for more gets this many. */
constexpr int kMaxGridRows = 128;
constexpr int kMaxGridColumns = 128;

juce::var scenesToJson(const SceneGrid& grid);

/** Replaces all of `grid`; never fails, and always leaves rows x columns cells and one plan per row. */
void scenesFromJson(const juce::var& object, SceneGrid& grid);

/** Still the grid a new project has: 5 x 5, no names, no used cell, no stored plan. */
bool isFreshGrid(const SceneGrid& grid);
} // namespace corvel::project
