#pragma once
// Numbers as the project writer stores them.

#include <juce_core/juce_core.h>

namespace corvel::project
{
/** The double nearest `value` that JUCE's JSON writer and reader carry through unchanged.
    JUCE 7 prints about 16 digits, which some doubles do not survive, so without this the same
    project could give a different text after a reopen. A float widened to double is never
    moved (nine digits are enough for it). */
juce::var jsonNumber(double value);
} // namespace corvel::project
