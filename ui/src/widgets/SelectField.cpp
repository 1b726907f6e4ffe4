#include "corvel/ui/widgets/SelectField.h"

#include "corvel/ui/widgets/Painters.h"
#include "corvel/ui/widgets/Theme.h"
#include "corvel/ui/widgets/WidgetSupport.h"

namespace corvel::ui
{
SelectField::SelectField(juce::Colour c) : colour(c)
{
    setRepaintsOnMouseActivity(true);
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
}

void SelectField::setItems(juce::StringArray newItems)
{
    items = std::move(newItems);
    repaint();
}

void SelectField::setSelected(int index)
{
    if (index == selected)
        return;
    selected = index;
    repaint();
}

void SelectField::setText(juce::String text)
{
    // Owners set it on every refresh of their view; an unchanged text costs no paint.
    if (text == overrideText)
        return;
    overrideText = std::move(text);
    repaint();
}

juce::String SelectField::shownText() const
{
    if (overrideText.isNotEmpty())
        return overrideText;
    if (selected >= 0 && selected < items.size())
        return items[selected];
    return juce::String::fromUTF8("—");
}

std::pair<int, int> SelectField::dragRange() const
{
    const int last = items.size() < 2 ? 0 : items.size() - 1;
    const int lo = juce::jlimit(0, last, dragMin);
    const int hi = dragMax < 0 ? last : juce::jmax(lo, juce::jmin(dragMax, last));
    return { lo, hi };
}

void SelectField::mouseDown(const juce::MouseEvent&)
{
    const auto [lo, hi] = dragRange();
    dragStartIndex = juce::jmax(lo, juce::jmin(selected, hi));
}

void SelectField::mouseDrag(const juce::MouseEvent& e)
{
    if (! dragSelect)
        return;
    const auto [lo, hi] = dragRange();
    const int d = juce::roundToInt(e.position.y - e.mouseDownPosition.y);
    const int index = juce::jlimit(lo, hi, dragStartIndex - d / 9);
    if (index == selected)
        return;
    selected = index;
    repaint();
    if (onChange)
        onChange(index);
}

juce::PopupMenu SelectField::buildMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel(&look);
    for (int i = 0; i < items.size(); ++i)
        menu.addItem(i + 1, items[i], true, i == selected);
    return menu;
}

std::function<void(int)> SelectField::menuResultHandler()
{
    return [safe = juce::Component::SafePointer<SelectField>(this)](int result) {
        if (safe != nullptr)
            safe->menuChosen(result);
    };
}

void SelectField::mouseUp(const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown() || ! releasedInside(*this, e))
        return;
    auto menu = buildMenu();
    menuOpen = true;
    repaint();
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this).withTargetScreenArea(getScreenBounds()),
                       menuResultHandler());
}

void SelectField::menuChosen(int result)
{
    menuOpen = false;
    repaint();
    if (result <= 0)
        return;
    if (result - 1 != selected)
    {
        selected = result - 1;
        repaint();
    }
    if (onChange)
        onChange(result - 1);
}

void SelectField::enablementChanged() { repaint(); }

void SelectField::paint(juce::Graphics& g)
{
    const FadedScope faded(g, fadedLook(*this));
    const auto& p = theme::colours();
    const auto c = theme::adapt(colour);
    const auto bounds = getLocalBounds();
    const bool hovered = isMouseOver();
    if (chipStyle)
        g.fillAll(theme::withAlphaFraction(p.backdrop, hovered ? 0.77f : 0.55f));
    else
        g.fillAll(p.field);
    theme::outlineInside(g, bounds, menuOpen ? c : hovered ? theme::withAlphaByte(c, 0x8C) : p.line);

    g.setColour(chipStyle && ! hovered ? p.textDim : p.text);
    g.setFont(theme::monoFont(fontSize > 0.0f ? fontSize : (chipStyle ? 9.0f : 10.0f), juce::Font::plain));
    g.drawText(shownText(), bounds, juce::Justification::centred, true);
}
} // namespace corvel::ui
