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

juce::Font Look::getPopupMenuFont() { return monoFont(11.0f, juce::Font::plain); }

void Look::preparePopupMenuWindow(juce::Component& window)
{
    juce::LookAndFeel_V4::preparePopupMenuWindow(window);
    corvel::ui::closeOnlyOnDismissingClick(window);
}

void Look::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>&,
                        juce::TextLayout& textLayout)
{
    const auto& p = theme::colours();
    const auto bounds = alert.getLocalBounds();
    g.fillAll(alert.findColour(juce::AlertWindow::backgroundColourId));
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRect(bounds, 1);

    // The framework keeps the box's left 80 px for the icon and sets the text 30 px down.
    constexpr int kIconColumn = 80, kTextTop = 30;
    const auto type = alert.getAlertType();
    int textLeft = 1;
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        textLeft += kIconColumn;
        const juce::Rectangle<float> icon(18.0f, (float) kTextTop, 44.0f, 44.0f);
        const bool warning = type == juce::MessageBoxIconType::WarningIcon;
        const auto colour = warning ? p.amber : type == juce::MessageBoxIconType::InfoIcon ? p.blue : p.accent;
        juce::Path shape;
        if (warning)
            shape.addTriangle(icon.getCentreX(), icon.getY(), icon.getRight(), icon.getBottom(), icon.getX(),
                              icon.getBottom());
        else
            shape.addEllipse(icon);
        g.setColour(colour.withAlpha(static_cast<juce::uint8>(0x38)));
        g.fillPath(shape);
        g.setColour(colour);
        g.strokePath(shape, juce::PathStrokeType(1.5f));
        const juce::String glyph = warning ? "!" : type == juce::MessageBoxIconType::InfoIcon ? "i" : "?";
        g.setFont(uiFont(26.0f, juce::Font::bold));
        g.drawText(glyph, icon.withTrimmedTop(warning ? 10.0f : 0.0f).toNearestInt(), juce::Justification::centred,
                   false);
    }
    // The layout was made for the box's width, centred or from the left as the box chose.
    const juce::Rectangle<int> text(textLeft, kTextTop, bounds.getWidth() - 2,
                                    bounds.getHeight() - getAlertWindowButtonHeight() - 20);
    textLayout.draw(g, text.toFloat());
}

void Look::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                    juce::Image& cachedImage)
{
    if (juce::Desktop::canUseSemiTransparentWindows())
    {
        LookAndFeel_V4::drawCallOutBoxBackground(box, g, path, cachedImage);
        return;
    }
    const auto& p = theme::colours();
    g.fillAll(p.panel);
    g.setColour(p.lineStrong);
    g.drawRect(box.getLocalBounds(), 1);
}

void Look::drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File& file,
                              const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription,
                              const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                              int itemIndex, juce::DirectoryContentsDisplayComponent& list)
{
    // The framework draws the icon, the name and the selection; the two columns are ours, where
    // it would put them.
    LookAndFeel_V4::drawFileBrowserRow(g, width, height, file, filename, icon, {}, {}, isDirectory, isItemSelected,
                                       itemIndex, list);
    if (width <= 450 || isDirectory)
        return;
    const int sizeX = juce::roundToInt((float) width * 0.7f), dateX = juce::roundToInt((float) width * 0.8f);
    auto* component = dynamic_cast<juce::Component*>(&list);
    const auto selectedText
        = component != nullptr ? component->findColour(juce::DirectoryContentsDisplayComponent::highlightedTextColourId)
                               : findColour(juce::DirectoryContentsDisplayComponent::highlightedTextColourId);
    g.setColour(isItemSelected ? selectedText : theme::colours().textDim);
    g.setFont((float) height * 0.5f);
    g.drawFittedText(fileSizeDescription, sizeX, 0, dateX - sizeX - 8, height, juce::Justification::centredRight, 1);
    g.drawFittedText(fileTimeDescription, dateX, 0, width - 8 - dateX, height, juce::Justification::centredRight, 1);
}

const std::vector<Look*>& Look::liveLooks() { return looks(); }

void Look::recolourLiveLooks()
{
    for (auto* look : looks())
        look->applyColours();
}
} // namespace theme
