#pragma once
// A strip's note roll: the player's part over the roll's loop, pitch upwards, with the notes the
// musician picked out. It draws its own copy of the notes; the owner hands it a new copy whenever
// the part changes.

#include "corvel/session/Note.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>

namespace corvel::ui
{
class StripRoll : public juce::Component
{
public:
    explicit StripRoll(juce::Colour colour);

    juce::Colour colour;

    /** Copies the notes; loopBeats below one beat counts as the notes' own length. */
    void setNotes(const NoteList& notes, double loopBeats);
    const NoteList& notes() const { return shown; }
    double loopBeats() const { return loop; }

    /** Beats into the loop for the playhead line; below 0 hides it. Repaints only the columns
        the line left and reached, when it moved by a pixel or came or went. */
    void setPlayhead(double beat);

    /** The picked notes, by index in ascending order. */
    const std::set<int>& selection() const { return selected; }
    bool isSelected(int index) const { return selected.count(index) != 0; }
    /** The note under a point of the roll, else -1. */
    int noteAt(juce::Point<float> point) const;

    void paint(juce::Graphics& g) override;
    /** A click picks the note under it (Shift adds or removes it); a click on nothing clears. */
    void mouseDown(const juce::MouseEvent& e) override;

private:
    NoteList shown;
    double loop = 16.0;
    double playhead = -1.0;
    int lowest = 0, highest = 12;
    std::set<int> selected;

    juce::Rectangle<float> noteBox(const Note& note) const;
    static constexpr int kNoColumn = -1;
    /** The pixel column of the playhead line, or kNoColumn while it is hidden. */
    int playheadColumn() const;
};
} // namespace corvel::ui
