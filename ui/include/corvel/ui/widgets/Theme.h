#pragma once
// The colour theme: a DARK and a LIGHT palette of 46 named colours, the mapping of any palette
// colour to the current mode, the two cached fonts and the live switch between the modes.
// Widgets keep the colours they are given and pass them through theme::adapt when they paint,
// so a switch needs only a repaint. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace theme
{
/** 0 is DARK, 1 is LIGHT; any other value counts as DARK. */
using Mode = int;
constexpr Mode kDark = 0;
constexpr Mode kLight = 1;

struct Palette
{
    juce::Colour field;       // inset background of value fields
    juce::Colour window;      // window background; fader and meter wells
    juce::Colour panel;       // panel surface
    juce::Colour panelHover;  // panel surface under the mouse
    juce::Colour raised;      // button face; pop-up menu and tooltip background
    juce::Colour raisedHover; // button face under the mouse
    juce::Colour text;        // primary text and strokes
    juce::Colour textDim;     // secondary text
    juce::Colour textFaint;   // tertiary text
    juce::Colour line;        // translucent idle outline
    juce::Colour lineStrong;  // translucent hover outline
    juce::Colour divider;     // backdrop between the halves of divided controls
    juce::Colour onAccent;    // text and glyphs on an accent fill
    juce::Colour contrast;    // highest-contrast stroke
    juce::Colour backdrop;    // translucent backdrop of chips; fader thumb outline
    juce::Colour track;       // knob track arc
    juce::Colour players[8];  // player i uses players[i mod 8]
    juce::Colour fxSidechain, fxFilter, fxDelay, fxReverb, fxDrive, fxComp, fxLimit;
    juce::Colour amber;  // caution
    juce::Colour green;  // go and confirmation
    juce::Colour blue;   // secondary accent
    juce::Colour red;    // alarm
    juce::Colour yellow; // yellow highlight
    juce::Colour accent;
    juce::Colour accentHover;
    juce::Colour orange;                                              // playhead
    juce::Colour gridStrong, grid, gridFaint, rowLine, rowLineStrong; // note views
    juce::Colour keyWhite, keyBlack;                                  // note views' key labels

    static constexpr int kMembers = 46;
    /** Member i in record order (players[k] is member 16 + k). */
    juce::Colour member(int index) const;
};

const Palette& darkPalette();
const Palette& lightPalette();

/** The palette of the current mode. */
const Palette& colours();

/** Copies `palette` into the current palette. */
void applyPalette(const Palette& palette);

/** "display.txt" in the application-data folder (an empty File without one). */
juce::File displayFile();

/** Reads "display.txt" once at start-up: DARK when it holds the word DARK in any case (blanks and
    line ends ignored), LIGHT otherwise, a missing file included. Re-colours the live Looks. */
void loadMode();

/** Switches the whole interface: palette, live Looks, every window on the desktop and its
    component tree, then stores the word in "display.txt". A failed write is logged and the
    switch still holds for this run. */
void setMode(Mode mode);
Mode mode();

/** "LIGHT" for 1, "DARK" for anything else. */
const char* modeWord(Mode mode);

/** The palette member for the current mode: an exact match of either variant first, then a match
    of red, green and blue that keeps the colour's own alpha; any other colour comes back as it
    is. `contrast`, `backdrop` and `track` are not mapped. Allocates nothing. */
juce::Colour adapt(juce::Colour colour);

/** Makes `colour` stand out from the current background: lighter in DARK, darker in LIGHT. */
juce::Colour stronger(juce::Colour colour, float amount);

/** The monospaced text font, cached per quarter pixel of height and style (0 plain, 1 bold): the
    first height asked for in a quarter pixel is the one kept. */
const juce::Font& monoFont(float height, int styleFlags);

/** The same cache with the default interface typeface. */
const juce::Font& uiFont(float height, int styleFlags);

/** Adapts every colour id a component set itself (text editors, tabs, labels, scroll bars, window
    backgrounds, list boxes, table headers, combo boxes and buttons), in the whole tree under it,
    the pages of tabs not in front included; text editors show their text and hint again in the
    colours they then have. */
void recolourTree(juce::Component& component);

/** The editor's hint text in `colour`, kept so that a theme switch can adapt it. */
void showWhenEmpty(juce::TextEditor& editor, const juce::String& text, juce::Colour colour);
} // namespace theme
