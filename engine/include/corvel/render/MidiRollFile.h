#pragma once
// A roll as a Standard MIDI File: type 1, one track, 960 ticks a quarter note.

#include "corvel/render/MidiRoll.h"

#include <juce_core/juce_core.h>

namespace corvel::ui
{
/** Writes through a hidden temporary file beside `file` and renames it over on success, so a
    failed write leaves no truncated file. On false `error` holds the reason. */
bool writeRenderMidi(const juce::File& file, const MidiRoll& roll, const juce::String& trackName, juce::String& error);
} // namespace corvel::ui
