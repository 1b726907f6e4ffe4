#pragma once
// Numbers as the project writer stores them.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <string>

namespace corvel::project
{
/** Room for any double's text below. */
inline constexpr size_t kLongestDoubleText = 64;

/** The double nearest `value` that JUCE's JSON writer and reader carry through unchanged.
    JUCE 7 prints about 16 digits, which some doubles do not survive, so without this the same
    project could give a different text after a reopen. A float widened to double is never
    moved (nine digits are enough for it). */
juce::var jsonNumber(double value);

/** jsonNumber's value as JUCE's JSON writer prints it ("null" when not finite), appended. */
void appendJsonNumber(std::string& out, double value);

/** A finite double as JUCE 7.0.5 prints it (juce::var(value).toString()), byte for byte, into
    `out` (kLongestDoubleText bytes); the length. JUCE prints through a stream, a hundred times
    slower, which made a full project's text take seconds. */
size_t formatLikeJuce(double value, char* out);
} // namespace corvel::project
