#pragma once
// The label of one of the eighteen instruments and the shared instrument pop-up that the strips,
// the CREATE panel and the AI panel open.

#include "corvel/library/UserVocab.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>

namespace corvel::ui
{
/** What goes above the families: 0 nothing, 1 AUTO, 2 KEEP and RANDOM. */
enum class MenuTop
{
    none = 0,
    autoPick = 1,
    keepOrRandom = 2,
};

/** Empty outside 0..17; else the musician's name when given, or the built-in name with its
    first letter capitalised, with " - mono" for keys/piano and " - poly" for chords. */
juce::String instrumentLabel(int instrument, const std::string& userName);

using InstrumentPick = std::function<void(int family, int instrument, const std::string& name)>;

/** The items of the pop-up, with the result each id gives (for the menu and its tests). */
struct InstrumentMenuItems
{
    juce::PopupMenu menu;
    std::vector<std::tuple<int, int, std::string>> results; // id - 1 -> (family, instrument, name)
};
InstrumentMenuItems buildInstrumentMenu(int family, int instrument, const std::string& name, MenuTop top,
                                        const library::UserVocab* vocab);

/** Shows the pop-up at the screen area; `pick` runs on the message thread only when an item is
    chosen. `strip` is the strip it was opened for, -1 for none. */
void showInstrumentMenu(juce::Component& owner, juce::Rectangle<int> screenArea, int family, int instrument,
                        const std::string& name, MenuTop top, const library::UserVocab* vocab, InstrumentPick pick,
                        int strip);
} // namespace corvel::ui
