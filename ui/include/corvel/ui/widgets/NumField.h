#pragma once
// A number shown as text. Drag sideways to change it (a quarter as fast with Shift), click once
// to type it (the editor opens after 420 ms, unless a second click makes it a double-click), or
// double-click to reset it.

#include "corvel/ui/widgets/ShortcutSafeEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace corvel::ui
{
class NumField : public juce::Component
{
public:
    NumField(float min, float max, float step, juce::Colour colour);

    /** Formats the shown value; without it the value is shown with one decimal. */
    std::function<juce::String(float)> valueText;
    std::function<void(float)> onChange;
    /** When set, a double-click calls it instead of resetting. */
    std::function<void()> onDoubleClick;
    /** After a typed number was applied (not after drags, nor a text that is no number). */
    std::function<void(float)> onTyped;
    /** Without onDoubleClick, a double-click sets this value (with notification) when there is
        one, ahead of the reset value. */
    std::optional<float> doubleClickValue;

    /** Set these, then repaint. */
    float resetValue = 0.0f;
    bool hasReset = false;
    float textHeight = 10.0f;
    juce::Colour colour;          // hover outline, caret and selection
    juce::Colour textColour;      // `text` at construction
    juce::Colour highlightColour; // transparent: no highlight
    bool dimmed = false;
    bool locked = false; // faded and deaf to every gesture

    /** Clamps into [min, max]; does nothing when nearly equal to the value; calls onChange only
        when `notify` is set. A NaN is ignored. */
    void setValue(float v, bool notify);
    float getValue() const { return value; }
    float getMinimum() const { return minimum; }
    float getMaximum() const { return maximum; }

    /** Opens the editor on the value ("124.5", "120"), all of it selected. */
    void beginTyping();
    /** Closes the editor; with `apply`, a text that starts with a number sets it, clamped
        ("150bpm" sets 150); any other text leaves the value as it was. */
    void commitTyping(bool apply);
    /** After leading blanks: a sign, an optional point and a digit. */
    static bool startsWithNumber(const juce::String& text);
    bool isTyping() const { return editor.isVisible(); }
    juce::TextEditor& textEditor() { return editor; }

    /** The text shown while not typing. */
    juce::String shownText() const;

    void paint(juce::Graphics& g) override;
    /** Repaints: a disabled control is drawn faded. */
    void enablementChanged() override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    bool keyStateChanged(bool isKeyDown) override;

    /** How long a single click waits before the editor opens. */
    static constexpr int kTypingDelayMs = 420;

private:
    float minimum, maximum, step;
    float value;
    float dragStartValue = 0.0f;
    int clickCount = 0;
    bool closing = false; // while typing closes, so the editor's focus loss does not close it again
    ShortcutSafeEditor editor;
};
} // namespace corvel::ui
