#pragma once
// The three bank columns the AUDIO and MIDI pages lay their 24 player rows out in: a label per
// bank, eight rows each, and a number box in the player's colour at the start of every row.

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace corvel::ui
{
struct BankColumns
{
    static constexpr int kPlayers = 24;

    std::array<juce::Rectangle<int>, 3> labels;
    std::array<juce::Rectangle<int>, kPlayers> numberBoxes;
    std::array<juce::Rectangle<int>, kPlayers> rows; // what is left of a row right of its box and a gap of 6
    int columnWidth = 0;

    /** Three columns (b - 32) / 3 wide and 16 apart across `area`, each a 10-high label, a gap of
        6 and eight rows 26 high, 4 apart; the 22 by 18 number box starts each row. */
    void layOut(juce::Rectangle<int> area);

    /** The bank labels, and each player's box: its colour, faint when not routed, with its number. */
    void paint(juce::Graphics& g, const std::array<bool, kPlayers>& routed) const;
};
} // namespace corvel::ui
