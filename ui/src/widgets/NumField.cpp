#include "corvel/ui/widgets/NumField.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

#include <cmath>

namespace corvel::ui
{
bool NumField::startsWithNumber(const juce::String& text)
{
    auto p = text.trimStart().getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.')
        ++p;
    return juce::CharacterFunctions::isDigit(*p);
}

NumField::NumField(float min, float max, float stepPerPixel, juce::Colour c)
    : colour(c), textColour(theme::colours().text), highlightColour(juce::Colours::transparentBlack), minimum(min),
      maximum(juce::jmax(min, max)), step(stepPerPixel), value(min)
{
    setRepaintsOnMouseActivity(true);
    setMouseCursor(juce::MouseCursor::LeftRightResizeCursor);

    editor.setMultiLine(false);
    editor.setJustification(juce::Justification::centred);
    editor.setIndents(0, 0);
    editor.setBorder({});
    editor.setColour(juce::TextEditor::backgroundColourId, theme::colours().field);
    editor.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour(juce::TextEditor::highlightColourId, theme::withAlphaByte(theme::adapt(colour), 0x59));
    editor.onReturnKey = [this] { commitTyping(true); };
    editor.onEscapeKey = [this] { commitTyping(false); };
    editor.onFocusLost = [this] { commitTyping(true); };
    addChildComponent(editor);
}

void NumField::setValue(float v, bool notify)
{
    if (! storeValue(value, v, minimum, maximum))
        return;
    if (notify && onChange)
        onChange(value);
    repaint();
}

juce::String NumField::shownText() const { return valueText ? valueText(value) : juce::String(value, 1); }

void NumField::resized() { editor.setBounds(3, 2, juce::jmax(getWidth() - 6, 0), juce::jmax(getHeight() - 4, 0)); }

void NumField::mouseDown(const juce::MouseEvent&) { dragStartValue = value; }

void NumField::mouseDrag(const juce::MouseEvent& e)
{
    if (locked)
        return;
    const float n = static_cast<float>(juce::roundToInt(e.position.x - e.mouseDownPosition.x));
    setValue(n * step * (e.mods.isShiftDown() ? 0.25f : 1.0f) + dragStartValue, true);
}

void NumField::mouseUp(const juce::MouseEvent& e)
{
    if (locked || e.mouseWasDraggedSinceMouseDown() || ! releasedInside(*this, e))
        return;
    const int count = ++clickCount;
    juce::Timer::callAfterDelay(kTypingDelayMs, [safe = juce::Component::SafePointer<NumField>(this), count] {
        if (safe != nullptr && safe->clickCount == count)
            safe->beginTyping();
    });
}

void NumField::mouseDoubleClick(const juce::MouseEvent&)
{
    ++clickCount; // the pending single click must not open the editor
    if (locked)
        return;
    if (onDoubleClick)
        onDoubleClick();
    else if (doubleClickValue)
        setValue(*doubleClickValue, true);
    else if (hasReset)
        setValue(resetValue, true);
}

bool NumField::keyStateChanged(bool) { return editor.isVisible(); }

void NumField::beginTyping()
{
    if (editor.isVisible())
        return;
    editor.applyFontToAllText(theme::monoFont(juce::jmin(textHeight, 14.0f), juce::Font::plain), true);
    editor.applyColourToAllText(theme::adapt(textColour), true);
    editor.setColour(juce::TextEditor::textColourId, theme::adapt(textColour));
    editor.setColour(juce::CaretComponent::caretColourId, theme::adapt(colour));
    editor.setColour(juce::TextEditor::backgroundColourId, theme::colours().field);
    editor.setColour(juce::TextEditor::highlightColourId, theme::withAlphaByte(theme::adapt(colour), 0x59));

    auto text = juce::String(value, 2);
    while (text.endsWithChar('0'))
        text = text.dropLastCharacters(1);
    if (text.endsWithChar('.'))
        text = text.dropLastCharacters(1);
    editor.setText(text, juce::dontSendNotification);
    editor.setVisible(true);
    editor.grabKeyboardFocus();
    editor.selectAll();
    repaint();
}

void NumField::commitTyping(bool apply)
{
    if (! editor.isVisible() || closing)
        return;
    const auto text = editor.getText();
    // Hiding a focused editor lets the framework hand the focus to the first field that takes
    // it, often the prompt, where the next Return would start a build: give it back to the
    // nearest holder of the keys instead (its focus loss must not commit a second time).
    closing = true;
    if (editor.hasKeyboardFocus(true))
        for (auto* up = getParentComponent(); up != nullptr; up = up->getParentComponent())
            if (up->getWantsKeyboardFocus())
            {
                up->grabKeyboardFocus();
                break;
            }
    editor.setVisible(false);
    closing = false;
    // A word ("fast") is no number: the field keeps its value rather than falling to its floor.
    if (apply && startsWithNumber(text))
    {
        setValue(static_cast<float>(text.trim().getDoubleValue()), true);
        if (onTyped)
            onTyped(value);
    }
    repaint();
}

void NumField::enablementChanged() { repaint(); }

void NumField::paint(juce::Graphics& g)
{
    const FadedScope faded(g, fadedLook(*this, dimmed || locked));
    const auto& p = theme::colours();
    const auto bounds = getLocalBounds();
    g.fillAll(p.field);
    // A field out of reach does not answer the mouse: no hover outline either.
    const bool hovered = editor.isVisible() || (isMouseOverOrDragging() && isEnabled() && ! locked);
    if (highlightColour.getAlpha() != 0)
    {
        const auto hc = theme::adapt(highlightColour);
        g.setColour(theme::withAlphaByte(hc, 0x1A));
        g.fillRect(bounds);
        theme::outlineInside(g, bounds, hovered ? theme::stronger(hc, 0.35f) : hc, 1.8f);
    }
    else
        theme::outlineInside(g, bounds, hovered ? theme::adapt(colour) : p.line);

    if (! editor.isVisible())
    {
        g.setColour(theme::adapt(textColour));
        g.setFont(theme::monoFont(textHeight, juce::Font::plain));
        g.drawText(shownText(), bounds, juce::Justification::centred, true);
    }
}
} // namespace corvel::ui
