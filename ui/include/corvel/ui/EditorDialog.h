#pragma once
// What the small tag editors share: their modal dialog of fixed size that owns its content, the
// style of their text fields, and their labels and message line.

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::ui::editor
{
/** Opens a modal, asynchronous dialog (native title bar, Escape closes, not resizable) that owns
    `content`, sized as the content is, centred on `over`. */
juce::DialogWindow* launch(const juce::String& title, std::unique_ptr<juce::Component> content, juce::Component* over);

/** Ends the dialog that holds `content` without an answer; the dialog then deletes itself. */
void close(juce::Component& content);

/** A single-line field in the theme's mono face; `digits` keeps it to three digits. */
void styleField(juce::TextEditor& field, bool digits, const juce::String& hint = {});

/** A field label: dim, mono 8 bold, centred-left, shortened with an ellipsis. */
void paintLabel(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area);

/** The message in amber, or the hint in the dim colour while there is none. */
void paintMessage(juce::Graphics& g, const juce::String& message, const juce::String& hint,
                  juce::Rectangle<int> area);
} // namespace corvel::ui::editor
