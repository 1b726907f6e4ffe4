#pragma once
// The prompt dump: what the model would be told, printed for checking from outside the program
// (the start-up hook CORVEL_PROMPT_DUMP). Nothing is sent anywhere.

#include "corvel/library/TagLibrary.h"

#include <juce_core/juce_core.h>

namespace corvel::ui
{
/** The library's wide digest (the producer's "WHAT THE LIBRARY HOLDS:"), the crate sheet of
    keys/piano, chords and ambient, the tagger's system prompt and, for the first three audio
    files under `folder`, the words sent for each and the batch text they make. When `folder`
    names no folder, the library's first folder stands in; each block opens with a "=====" line. */
juce::String promptDump(const TagLibrary& library, const juce::String& folder);
} // namespace corvel::ui
