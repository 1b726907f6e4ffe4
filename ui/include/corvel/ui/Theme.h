#pragma once
// The colour theme: dark or light, chosen in "display.txt" and set before any component exists.

#include <juce_graphics/juce_graphics.h>

namespace theme
{
enum class Mode
{
    dark,
    light
};

struct Palette
{
    juce::Colour windowBackground;
    juce::Colour panel;
    juce::Colour text;
    juce::Colour textDim;
    juce::Colour recording; // the status line while the master records
    juce::Colour ok;
    juce::Colour warning;
};

/** Reads "display.txt" in the application-data folder ("DARK" or "LIGHT") and sets the palette.
    A missing or unreadable file, or any other text, keeps the dark theme. */
void loadMode();

/** "LIGHT" (any case, blanks and line ends ignored) is the light theme; everything else dark. */
Mode modeFromText(const juce::String& text);

void setMode(Mode mode);
Mode mode();

/** The palette of the current mode. Message thread. */
const Palette& colours();

juce::Colour windowBackground();
} // namespace theme
