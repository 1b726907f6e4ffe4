#include "corvel/ui/widgets/ShortcutSafeEditor.h"

namespace corvel::ui
{
bool ShortcutSafeEditor::isWindowShortcut(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Alt with Ctrl is how some layouts type their third-level characters.
    if (! mods.isCommandDown() || mods.isAltDown())
        return false;
    const auto typed = key.getTextCharacter();
    if (typed < ' ')
        return false; // Ctrl+letters arrive as control characters, which the editor never types
    const auto lower = juce::CharacterFunctions::toLowerCase(typed);
    return juce::String("acvxyz").indexOfChar(lower) < 0;
}

bool ShortcutSafeEditor::keyPressed(const juce::KeyPress& key)
{
    if (isWindowShortcut(key))
        return false; // unused: the key goes on to the components around the editor
    return juce::TextEditor::keyPressed(key);
}
} // namespace corvel::ui
