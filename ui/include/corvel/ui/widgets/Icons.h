#pragma once
// Icon painters. The first three have the signature IconButton::setIcon takes; the others are
// drawn by the pill (keys) and the wave/roll switch.

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::ui
{
/** An eight-toothed gear with a ring, as large as fits r. */
void drawGearIcon(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c);

/** The largest square that fits r, centred. */
void drawSquareIcon(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c);

/** An eighth note. */
void drawNoteIcon(juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c);

/** A 27-px octave of keys centred in box: white keys in c, black keys in `field`. Returns the
    keyboard's own box. */
juce::Rectangle<int> drawKeysIcon(juce::Graphics& g, juce::Rectangle<int> box, juce::Colour c);

/** Seven bars of a waveform. */
void drawWaveBarsIcon(juce::Graphics& g, juce::Rectangle<int> box, juce::Colour c);

/** Two key stubs and three notes of a piano roll. */
void drawRollIcon(juce::Graphics& g, juce::Rectangle<int> box, juce::Colour c);
} // namespace corvel::ui
