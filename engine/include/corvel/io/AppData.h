#pragma once

#include <juce_core/juce_core.h>

namespace corvel
{
/** The per-user folder that holds every file Corvel keeps: <config base>/Corvel.
    Never relative to the working directory; empty when the system has no home folder at all,
    in which case writers write nothing. Not created here: each writer creates what it needs. */
juce::File appDataFolder();

/** Rewrites "Mac"/"MAC" wording of shared texts into "PC" wording (Macs -> PCs, MACS -> PCS),
    whole words only and case-sensitive. */
juce::String platformWording(const juce::String& text);
} // namespace corvel
