#pragma once
// How often a text holds another: for tests that check a log line was written once, not again.

#include <juce_core/juce_core.h>

namespace corvel::test
{
inline int occurrences(const juce::String& text, const juce::String& part)
{
    int found = 0;
    for (int at = text.indexOf(part); at >= 0; at = text.indexOf(at + 1, part))
        ++found;
    return found;
}
} // namespace corvel::test
