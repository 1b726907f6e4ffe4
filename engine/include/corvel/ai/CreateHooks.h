#pragma once
// The start-up hooks that set the CREATE settings from the environment, shared by the main
// window and the dry run.

#include "corvel/ai/CreateSettings.h"

#include <juce_core/juce_core.h>

namespace corvel::library
{
struct UserVocab;
}

namespace corvel::ui
{
/** "CORVEL_KEEP": the tempo stays when the value holds "bpm", the key when it holds "key". */
void readKeepHook(CreateSettings& settings, const juce::String& value);

/** "CORVEL_CREATE_SONG" and "CORVEL_SONG_ENERGY": a non-empty song value switches to SONG; one
    other than "1" is a comma-separated list of section kinds that replaces the switched-on ones.
    The energies (0..5) go in order to the switched-on kinds. */
void readSongHooks(CreateSettings& settings, const juce::String& song, const juce::String& energy);

/** "CORVEL_CREATE_FILLS": the number of fills, clamped to 1..6; empty keeps it. */
void readFillsHook(CreateSettings& settings, const juce::String& value);

/** "CORVEL_CREATE_SET": up to eight comma-separated slot words "off", "ai", "midi" or "rnd", each
    optionally followed by ":" and an instrument, a family or one of the musician's own
    instruments ("rnd:bass"). A missing or unknown word keeps its slot; an unknown instrument
    pins nothing. */
void readSlotsHook(CreateSettings& settings, const juce::String& value, const library::UserVocab* vocab);

/** All of the above from the environment, where set. */
void readCreateHooks(CreateSettings& settings, const library::UserVocab* vocab);
} // namespace corvel::ui
