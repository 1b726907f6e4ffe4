#pragma once
// The value maps of a strip's rail (EQ gain, the one-knob filter, the log mid frequency), the
// frequency text, the player-number badge and the audio files a strip accepts.

#include "corvel/audio/ChannelFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel
{
struct PlayerState;
}

namespace corvel::ui
{
/** A player's EQ block, as the channel filter takes it; the defaults are the neutral setting. */
using EqSettings = corvel::ChannelFilter::Settings;

/** A gain knob position 0..1 in dB: −40 at 0, 0 at 0.5, +6 at 1. */
float eqGainDb(float position);

/** The inverse of eqGainDb. */
float eqGainPosition(float dB);

/** The one-knob filter at position −1..1: a low-pass sweep (20 kHz down to 80 Hz) below 0, a
    high-pass sweep (20 Hz up to 8 kHz) above it, neutral at 0. */
EqSettings filterShape(float position, float resonance);

/** The inverse of filterShape for a player's frequencies: the low-pass's position when it is
    below 20 kHz, else the high-pass's when it is above 20 Hz, else 0. */
float filterPositionOf(float hpFreq, float lpFreq);

/** Copies the four filter fields of `shape` into the player's settings. */
void applyFilter(corvel::PlayerState& player, const EqSettings& shape);

/** Where value lies between min and max on a log scale, 0..1; 0 for a scale that is not one. */
float logPosition(float min, float max, float value);

/** "1.3k" from 1000 Hz up, else the whole number of hertz ("800"). */
juce::String frequencyText(float hz);

/** "*.wav;*.bwf;*.aiff;…": the extensions of the audio formats a strip can load. */
const juce::String& audioFileWildcard();

/** Whether a dropped file's extension is one of audioFileWildcard's (any case). */
bool isAudioFileName(const juce::String& path);

/** The player-number box: filled with c (number in `onAccent`) or outlined in c (number in c).
    Returns the number's colour. */
juce::Colour drawNumberBadge(juce::Graphics& g, juce::Rectangle<int> box, juce::Colour c, int number, bool filled,
                             float fontSize);
} // namespace corvel::ui
