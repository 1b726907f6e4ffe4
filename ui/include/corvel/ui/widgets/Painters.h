#pragma once
// The shared box, label and chevron painters every widget draws with. Each sets the colour it
// draws with, except strokeBox, which uses the current one.

#include <juce_gui_basics/juce_gui_basics.h>

namespace theme
{
/** A rounded outline of r when radius > 0; otherwise a rectangle outline centred on r's edges. */
void strokeBox(juce::Graphics& g, juce::Rectangle<float> r, float radius, float thickness);

/** The "lit" look: r filled with c at alpha 0x4C, outlined 1 px inside with c at alpha 0xBF. */
void litBox(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c, float radius);

/** The idle look: r filled with `raised`, outlined 1 px inside with `line`. */
void idleBox(juce::Graphics& g, juce::Rectangle<int> r, float radius);

void fillBox(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c, float radius);

/** `text` in the 8-px bold monospaced font, fitted into r with an ellipsis when too long. */
void drawLabel(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> r, juce::Colour c,
               juce::Justification justification);

/** A two-stroke chevron filling `box`. */
void drawChevron(juce::Graphics& g, juce::Rectangle<int> box, juce::Colour c, bool pointsDown);

/** A 1-px outline along the inside of r's edge. */
void outlineInside(juce::Graphics& g, juce::Rectangle<int> r, juce::Colour c, float thickness = 1.0f);

/** `colour` with alpha `alpha` (0..255) in place of its own. */
juce::Colour withAlphaByte(juce::Colour colour, int alpha);

/** `colour` with alpha fraction rounded to a byte (0.26 → 66). */
juce::Colour withAlphaFraction(juce::Colour colour, float alpha);

/** The transparency of disabled and dimmed widgets. */
constexpr float kFadedOpacity = 0.38f;
} // namespace theme
