// Parts as the prompts show them: drum lanes and note lists on a sixteenth grid.
#include "corvel/library/PartTexts.h"

#include <gtest/gtest.h>

using namespace corvel;
using namespace corvel::library;

TEST(PartTexts, DrumGridsMarkAccentsGhostsAndBars)
{
    const NoteList kicks = { { 0, 0.25, 36, 1.0f }, { 1, 0.25, 36, 1.0f }, { 2, 0.25, 36, 1.0f },
                             { 3, 0.25, 36, 1.0f }, { 3.5, 0.25, 36, 0.5f } };
    const NoteList hats = { { 0.5, 0.1, 42, 0.8f }, { 1.5, 0.1, 42, 0.8f }, { 2.5, 0.1, 42, 0.96f }, { 3.5, 0.1, 42, 0.55f } };
    struct Case
    {
        const char* what;
        NoteList notes;
        int bars;
        const char* grid;
    };
    const Case cases[] = {
        { "kicks and a ghost", kicks, 1, "X...X...X...X.g." },
        { "two bars", kicks, 2, "X...X...X...X.g.|................" },
        { "off-beat hats", hats, 1, "..x...x...X...g." },
        { "empty", {}, 1, "................" },
        { "bars below 1 count as 1", {}, 0, "................" },
        { "0.95 is an accent, 0.55 a ghost, 0 a ghost too",
          { { 0, 0.1, 1, 0.95f }, { 0.25, 0.1, 1, 0.55f }, { 0.5, 0.1, 1, 0.0f }, { 0.75, 0.1, 1, 0.5501f } }, 1,
          "Xggx............" },
        { "two starts in a step show the stronger", { { 0, 0.1, 1, 0.3f }, { 0.01, 0.1, 2, 0.97f } }, 1, "X..............." },
        { "a hair before a line belongs after it, off-grid starts fall in their step",
          { { 0.2499995, 0.1, 1, 0.8f }, { 0.3, 0.1, 1, 0.8f }, { 0.2, 0.1, 1, 0.8f }, { 0.4, 0.1, 1, 0.5f } }, 1,
          "xx.............." },
        { "starts at or after the end and before 0 are not shown", { { 4.0, 1, 1, 1.0f }, { -0.01, 1, 1, 1.0f } }, 1,
          "................" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(formatDrumGrid(c.notes, c.bars), c.grid);
    }
}

TEST(PartTexts, NoteListsShowPitchesFromTheKeyRoot)
{
    const NoteList bassInA = { { 0, 1, -3, 1.0f }, { 1.5, 0.5, 0, 0.8f }, { 2.5, 1, 2, 0.5f }, { 2.5, 1, 9, 0.7f } };
    const NoteList chordThenF = { { 0, 4, 0, 0.7f }, { 0, 4, 3, 0.7f }, { 0, 4, 7, 0.7f }, { 4, 4, 5, 0.9f } };
    struct Case
    {
        const char* what;
        NoteList notes;
        int bars;
        int root;
        const char* text;
    };
    const Case cases[] = {
        { "a bass line in A", bassInA, 1, 9, "0! - - - . . 3 - . . 5+12 - - - . ." },
        { "a held chord, then F, over two bars", chordThenF, 2, 0,
          "0+3+7 - - - - - - - - - - - - - - - | 5 - - - - - - - - - - - - - - -" },
        { "empty", {}, 1, 0, ". . . . . . . . . . . . . . . ." },
        { "no key shows raw semitones; negatives keep their sign", { { 0, 0.25, -5, 0.8f }, { 0, 0.25, -2, 0.8f } }, 1, -1,
          "-5+-2 . . . . . . . . . . . . . . ." },
        { "a root of 6 is taken upwards", { { 0, 0.25, 6, 0.8f } }, 1, 6, "0 . . . . . . . . . . . . . . ." },
        { "a note from before 0 holds but never starts", { { -1, 1.5, 0, 0.8f } }, 1, 0, "- - . . . . . . . . . . . . . ." },
        { "exact 0.95 and 0.55", { { 0, 0.25, 0, 0.95f }, { 0.25, 0.25, 0, 0.55f } }, 1, 0, "0! 0~ . . . . . . . . . . . . . ." },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(formatNoteList(c.notes, c.bars, c.root), c.text);
    }
}
