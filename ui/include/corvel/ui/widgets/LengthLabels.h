#pragma once
// The texts of pattern lengths (bars × 100), steps (32nds of a bar) and grid choices that the
// choice fields show.

#include <juce_core/juce_core.h>

namespace corvel::ui
{
/** "1/4", "1/8", "1/16", "1/3", "1/6", "1 bar": the index is the stored grid setting. */
juce::StringArray gridChoices();

/** 0 "Free", below 0 "All", 100 "1 bar", 200 "2 bars", 150 "1.50 bar". */
juce::String lengthLabel(int barsX100);

/** The short form for narrow fields: "FREE", "ALL", "4", "1/4", "1/2", "3/4", "1.5". */
juce::String lengthShort(int barsX100);

/** The labels of 25, 50, 100, 200, 400, 800, −1 and 0; a list index picks from lengthValues. */
juce::StringArray lengthChoices();
const juce::Array<int>& lengthValues();

/** Below 32: "1/" + 32 / steps ("1/16" for 2); from 32 up: the length label of the bars ("1 bar",
    "2 bars", and "1.50 bar" for 48). */
juce::String stepLabel(int steps32);

/** The step labels of 1024, 512, …, 2, 1 (32 bars down to 1/32); a list index picks from stepValues. */
juce::StringArray stepChoices();
const juce::Array<int>& stepValues();
} // namespace corvel::ui
