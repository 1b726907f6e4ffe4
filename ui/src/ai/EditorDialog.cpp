#include "corvel/ui/ai/EditorDialog.h"

#include "corvel/ui/widgets/Theme.h"

namespace corvel::ui::editor
{
juce::DialogWindow* launch(const juce::String& title, std::unique_ptr<juce::Component> content, juce::Component* over)
{
    const auto size = content->getBounds().getBottomRight();
    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = title;
    options.dialogBackgroundColour = theme::colours().window;
    options.content.setOwned(content.release());
    options.componentToCentreAround = over;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    auto* dialog = options.launchAsync();
    // The frame is known only once the window is on the desktop; the content keeps its size.
    if (dialog != nullptr)
        dialog->setContentComponentSize(size.x, size.y);
    return dialog;
}

void close(juce::Component& content)
{
    if (auto* dialog = content.findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState(0);
}

void styleField(juce::TextEditor& field, bool digits, const juce::String& hint)
{
    const auto& c = theme::colours();
    field.setMultiLine(false);
    field.setFont(theme::monoFont(11.0f, juce::Font::plain));
    field.setBorder(juce::BorderSize<int>(0, 8, 0, 6));
    field.setJustification(juce::Justification::centredLeft);
    field.setColour(juce::TextEditor::backgroundColourId, c.field);
    field.setColour(juce::TextEditor::outlineColourId, c.line);
    field.setColour(juce::TextEditor::focusedOutlineColourId, c.accent);
    field.setColour(juce::TextEditor::textColourId, c.text);
    field.setColour(juce::TextEditor::highlightColourId, c.accent.withAlpha(static_cast<juce::uint8>(0x66)));
    field.setColour(juce::CaretComponent::caretColourId, c.accentHover);
    if (digits)
        field.setInputRestrictions(3, "0123456789");
    if (hint.isNotEmpty())
        theme::showWhenEmpty(field, hint, c.textDim);
    field.onEscapeKey = [&field] { close(field); };
}

juce::Rectangle<int> column(juce::Rectangle<int>& row, int width, juce::Rectangle<int>& label)
{
    auto area = width > 0 ? row.removeFromLeft(width) : row;
    row.removeFromLeft(8);
    label = area.removeFromTop(10);
    return area;
}

juce::Rectangle<int> layOutButtons(juce::Rectangle<int>& area, juce::Component& ok, juce::Component& cancel)
{
    auto buttons = area.removeFromBottom(24);
    ok.setBounds(buttons.removeFromRight(90));
    buttons.removeFromRight(8);
    cancel.setBounds(buttons.removeFromRight(90));
    buttons.removeFromRight(8);
    return buttons;
}

std::optional<std::string> chosenItem(const SelectField& field)
{
    if (field.getSelected() < 1 || field.getSelected() >= field.getItems().size())
        return std::nullopt;
    return field.getItems()[field.getSelected()].toStdString();
}

void paintLabel(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setColour(theme::colours().textDim);
    g.setFont(theme::monoFont(8.0f, juce::Font::bold));
    g.drawText(text, area, juce::Justification::centredLeft, true);
}

void paintMessage(juce::Graphics& g, const juce::String& message, const juce::String& hint, juce::Rectangle<int> area)
{
    const auto& c = theme::colours();
    g.setColour(message.isNotEmpty() ? c.amber : c.textDim);
    g.setFont(theme::monoFont(10.0f, juce::Font::plain));
    g.drawText(message.isNotEmpty() ? message : hint, area, juce::Justification::centredLeft, true);
}
} // namespace corvel::ui::editor
