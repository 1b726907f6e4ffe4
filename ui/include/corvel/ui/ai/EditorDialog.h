#pragma once
// What the small tag editors share: their modal dialog of fixed size that owns its content, the
// style of their text fields, and their labels and message line.

#include "corvel/ui/widgets/SelectField.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>
#include <string>

namespace corvel::ui::editor
{
/** Opens a modal, asynchronous dialog (native title bar, Escape closes, not resizable) that owns
    `content`, sized as the content is, centred on `over`. */
juce::DialogWindow* launch(const juce::String& title, std::unique_ptr<juce::Component> content, juce::Component* over);

/** Ends the dialog that holds `content` without an answer; the dialog then deletes itself. */
void close(juce::Component& content);

/** A single-line field in the theme's mono face; `digits` keeps it to three digits. Escape in it
    ends the dialog, as Escape anywhere else does (the field would otherwise keep the key). */
void styleField(juce::TextEditor& field, bool digits, const juce::String& hint = {});

/** One column of a field row, taken from the left of `row` with the gap after it (width 0: the
    rest): its 10-pixel label strip goes to `label`, the field's area is returned. */
juce::Rectangle<int> column(juce::Rectangle<int>& row, int width, juce::Rectangle<int>& label);

/** OK and CANCEL along the bottom 24 pixels of `area`, at the right; returns the message area
    left of them. */
juce::Rectangle<int> layOutButtons(juce::Rectangle<int>& area, juce::Component& ok, juce::Component& cancel);

/** The selected item's text, or nothing for index 0 ("—") and a selection outside the list. */
std::optional<std::string> chosenItem(const SelectField& field);

/** A field label: dim, mono 8 bold, centred-left, shortened with an ellipsis. */
void paintLabel(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area);

/** The message in amber, or the hint in the dim colour while there is none. */
void paintMessage(juce::Graphics& g, const juce::String& message, const juce::String& hint, juce::Rectangle<int> area);
} // namespace corvel::ui::editor
