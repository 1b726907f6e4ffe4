#pragma once
// The value texts of the master effects bar's knobs and its elapsed take time.

#include <juce_core/juce_core.h>

namespace corvel::ui::fxtext
{
juce::String decibels(float v);     // -20.0dB
juce::String ratio(float v);        // 6.0:1
juce::String milliseconds(float v); // 180ms
juce::String percent(float v);      // 35%
juce::String twoDecimals(float v);  // 1.00
/** "off" near the middle, else LP or HP and the distance from it: LP0.50, HP0.25. */
juce::String filterPosition(float v);
/** The reverb decay 0..1 as seconds, 0.2 × 40^v: 0.20s, 0.87s, 8.00s. */
juce::String decaySeconds(float v);
/** Synced: a note length from 1/32 to 2 bars with the feel's mark (0 none, 1 "T", 2 "."); free:
    4000^v milliseconds. */
juce::String delayTime(float v, bool synced, int feel);
/** The feel's caption: STRAIGHT, TRIPLET or DOTTED. */
juce::String feelName(int feel);
/** "REC" while not recording; else 0:59, 12:30, 1:02:05. */
juce::String elapsed(int seconds, bool recording);
} // namespace corvel::ui::fxtext
