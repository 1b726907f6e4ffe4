#include "corvel/ui/widgets/Look.h"

#include "corvel/ui/widgets/DismissingClick.h"
#include "corvel/ui/widgets/Theme.h"

#include <algorithm>
#include <utility>

namespace theme
{
namespace
{
// Never freed: a Look destroyed during static teardown still finds the list.
std::vector<Look*>& looks()
{
    static auto* list = new std::vector<Look*>();
    return *list;
}
} // namespace

Look::Look()
{
    applyColours();
    looks().push_back(this);
}

Look::~Look()
{
    auto& list = looks();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Look::applyColours()
{
    const auto& p = theme::colours();
    const auto accentWash = p.accent.withAlpha(static_cast<juce::uint8>(0x59));
    // The framework's own parts (menu bars, combo boxes, labels, list boxes, text editors, alert
    // windows, the file chooser) take their colours from the scheme; the ids after it are the
    // ones the scheme would give a colour that does not read well in both modes.
    setColourScheme({ p.window, p.field, p.raised, p.lineStrong, p.text, p.accent, p.text, accentWash, p.textDim });

    const std::pair<int, juce::Colour> ids[] = {
        { juce::TextButton::buttonColourId, p.raised },
        { juce::TextButton::buttonOnColourId, accentWash },
        { juce::TextEditor::highlightColourId, p.accent.withAlpha(static_cast<juce::uint8>(0x66)) },
        { juce::TextEditor::outlineColourId, p.line },
        { juce::TextEditor::focusedOutlineColourId, p.accent },
        { juce::CaretComponent::caretColourId, p.accentHover },
        { juce::ScrollBar::thumbColourId, p.textFaint.withAlpha(static_cast<juce::uint8>(0x99)) },
        { juce::ComboBox::buttonColourId, p.raised },
        { juce::ComboBox::outlineColourId, p.line },
        { juce::ComboBox::arrowColourId, p.textDim },
        { juce::ComboBox::focusedOutlineColourId, p.accent },
        { juce::ListBox::outlineColourId, p.line },
        { juce::TableHeaderComponent::textColourId, p.textFaint },
        { juce::TableHeaderComponent::backgroundColourId, p.raised },
        { juce::TableHeaderComponent::outlineColourId, p.line },
        { juce::TableHeaderComponent::highlightColourId, p.raisedHover },
        { juce::AlertWindow::backgroundColourId, p.panel },
        { juce::AlertWindow::outlineColourId, p.lineStrong },
        { juce::HyperlinkButton::textColourId, p.accentHover },
        { juce::DirectoryContentsDisplayComponent::textColourId, p.text },
        { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, p.field },
        { juce::FileBrowserComponent::currentPathBoxTextColourId, p.text },
        { juce::FileBrowserComponent::filenameBoxBackgroundColourId, p.field },
        { juce::FileBrowserComponent::filenameBoxTextColourId, p.text },
        { juce::PopupMenu::backgroundColourId, p.raised },
        { juce::PopupMenu::textColourId, p.textDim },
        { juce::PopupMenu::highlightedBackgroundColourId, accentWash },
        { juce::PopupMenu::highlightedTextColourId, p.text },
        { juce::PopupMenu::headerTextColourId, p.textFaint },
        { juce::TooltipWindow::backgroundColourId, p.raised },
        { juce::TooltipWindow::textColourId, p.textDim },
        { juce::TooltipWindow::outlineColourId, p.lineStrong },
    };
    for (const auto& [id, colour] : ids)
        setColour(id, colour);
}

void Look::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    const auto& p = theme::colours();
    g.fillAll(p.raised);
    g.setColour(p.lineStrong);
    g.drawRect(0, 0, width, height, 1);
}

juce::Font Look::getPopupMenuFont()
{
    return monoFont(11.0f, juce::Font::plain);
}

void Look::preparePopupMenuWindow(juce::Component& window)
{
    juce::LookAndFeel_V4::preparePopupMenuWindow(window);
    corvel::ui::closeOnlyOnDismissingClick(window);
}

const std::vector<Look*>& Look::liveLooks()
{
    return looks();
}

void Look::recolourLiveLooks()
{
    for (auto* look : looks())
        look->applyColours();
}
} // namespace theme
