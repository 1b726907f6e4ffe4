#pragma once
// Outside texts (a model's section names, a service's error bodies) on their way into the one-line
// log: a line break or escape sequence inside them must not start or forge a line of its own.

#include <juce_core/juce_core.h>

namespace corvel::diagnostics
{
/** Every control character (C0, DEL, C1, and the Unicode line and paragraph separators) as a blank. */
juce::String withoutControls(const juce::String& text);
} // namespace corvel::diagnostics
