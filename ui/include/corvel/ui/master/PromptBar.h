#pragma once
// The one-line field where the musician types the brief for CREATE. Return hands the whole
// text on; while the field has the focus, keys never reach the window's note keyboard.

#include "corvel/ui/widgets/ShortcutSafeEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class PromptBar : public juce::Component
{
public:
    PromptBar();
    ~PromptBar() override;

    std::function<void(const juce::String& brief)> onSubmit;

    ShortcutSafeEditor editor;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void focusOfChildComponentChanged(FocusChangeType cause) override;

    /** True while the editor or one of its children has the keyboard focus. */
    bool editorHasFocus() const;

private:
    /** Swallows key-state changes while the editor has the focus. */
    struct KeyGuard : public juce::KeyListener
    {
        explicit KeyGuard(PromptBar& b) : bar(b) {}
        bool keyPressed(const juce::KeyPress&, juce::Component*) override { return false; }
        bool keyStateChanged(bool, juce::Component*) override;
        PromptBar& bar;
    } keyGuard{ *this };

    /** The first press that gives the editor the focus makes the window remember it there. */
    struct ClickWatch : public juce::MouseListener
    {
        explicit ClickWatch(PromptBar& b) : bar(b) {}
        void mouseDown(const juce::MouseEvent&) override;
        PromptBar& bar;
    } clickWatch{ *this };
    bool clickGaveFocus = false;
};
} // namespace corvel::ui
