#pragma once
// One-bar fills and transitions: the short label a musician reads on the fill button, the notes of
// each strip of the fill band, and the fills a genre sheet's examples give when the model gives
// none.

#include "corvel/session/Note.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace corvel::library
{
struct Fill
{
    std::string name;              // the button label: at most 12 bytes, upper case, never empty
    std::array<NoteList, 8> notes; // per strip; an empty list is a strip silent for the bar

    bool hasNotes() const;
};

/** One transition of a song: the one-bar fill that ends a section on its way to the next. */
struct Transition
{
    int section = 0; // the section it ends, in the song's sheet order
    Fill fill;
};

/** The label for a model's or a sheet's fill name: what follows an em dash, upper-cased, cut at a
    word within 12 bytes with dangling small words ("INTO", "THE") dropped; "FILL" when nothing
    is left. */
std::string fillButtonName(std::string_view name);

/** The instrument a genre sheet's drum voice word stands for (kick 0, tom and htom 1, snare and
    rim 2, clap 3, perc 4, chat and ohat 5, shaker 6, crash and ride 7), or -1. */
int drumVoiceInstrument(std::string_view word);

/** One strip's one-bar grid as notes for its instrument (0 to 17) and key root (-1 for none):
    read in the strip's own notation, or in the other when that reads and the own does not;
    cleaned, and kept inside the bar. */
NoteList parseFillGrid(std::string_view grid, int instrument, int root);

/** Up to `count` fills from the sheet's pattern blocks named "fill…": each drum row goes to the
    first unused band strip holding its instrument (`bandInstrument` -1 for a strip outside the
    band). Fills that give no strip a note are left out. */
std::vector<Fill> sheetFills(std::string_view sheetText, const int bandInstrument[8], int count);
} // namespace corvel::library
