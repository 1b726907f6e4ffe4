#include "corvel/ui/master/PromptBar.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui
{
PromptBar::PromptBar()
{
    const auto& p = theme::colours();
    editor.setMultiLine(false, true);
    editor.setBorder({ 0, 10, 0, 8 });
    editor.setJustification(juce::Justification::centredLeft);
    editor.setFont(theme::uiFont(12.0f, juce::Font::plain));
    theme::showWhenEmpty(editor, "describe the track you want" + juce::String::fromUTF8("…"), p.textFaint);
    editor.setColour(juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    editor.setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
    editor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    editor.setColour(juce::TextEditor::textColourId, p.text);
    editor.setColour(juce::TextEditor::highlightColourId, p.accent.withAlpha(static_cast<juce::uint8>(102)));
    editor.setColour(juce::CaretComponent::caretColourId, p.accentHover);
    editor.onReturnKey = [this] {
        if (onSubmit)
            onSubmit(editor.getText());
    };
    editor.addKeyListener(&keyGuard);
    editor.addMouseListener(&clickWatch, false);
    addAndMakeVisible(editor);
}

PromptBar::~PromptBar()
{
    editor.removeMouseListener(&clickWatch);
    editor.removeKeyListener(&keyGuard);
}

void PromptBar::resized() { editor.setBounds(2, 4, juce::jmax(0, getWidth() - 4), juce::jmax(0, getHeight() - 8)); }

bool PromptBar::editorHasFocus() const
{
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && (focused == &editor || editor.isParentOf(focused));
}

void PromptBar::paint(juce::Graphics& g)
{
    const auto& p = theme::colours();
    g.fillAll(p.field);
    if (editorHasFocus())
        theme::outlineInside(g, getLocalBounds(), p.accentHover, 2.0f);
    else
        theme::outlineInside(g, getLocalBounds(), p.accent, 1.0f);
}

void PromptBar::focusOfChildComponentChanged(FocusChangeType cause)
{
    clickGaveFocus = cause == focusChangedByMouseClick && editorHasFocus();
    repaint();
}

void PromptBar::ClickWatch::mouseDown(const juce::MouseEvent&)
{
    if (! bar.clickGaveFocus)
        return;
    bar.clickGaveFocus = false;
    // The window may hear that the desktop gave it the focus only after this click (a box that
    // just closed handed it back). The framework then gives the keys to whatever held them
    // before the box, away from the field just clicked. Telling the window now that its focus
    // is here makes that late news land in the field.
    if (auto* peer = bar.getPeer(); peer != nullptr && bar.editorHasFocus())
    {
        peer->handleFocusLoss();
        peer->handleFocusGain();
    }
}

bool PromptBar::KeyGuard::keyStateChanged(bool, juce::Component*)
{
    // Typing a brief must never play or release the window's computer-keyboard notes.
    return bar.editorHasFocus();
}
} // namespace corvel::ui
