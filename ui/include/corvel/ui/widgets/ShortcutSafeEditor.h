#pragma once
// A one-line text editor inside the main window that types no character of a Ctrl chord it has
// no use of its own for: Ctrl+, or Ctrl+1 go on to the window's shortcuts instead of landing in
// the text as "," or "1". Ctrl+A, C, V, X, Y and Z stay the editor's.

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::ui
{
class ShortcutSafeEditor : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;

    bool keyPressed(const juce::KeyPress& key) override;

    /** A chord the editor would type although it is meant for the window. */
    static bool isWindowShortcut(const juce::KeyPress& key);
};
} // namespace corvel::ui
