#pragma once
// One item of a list of strings. A click opens a menu of the items (the selected one ticked);
// with dragSelect, dragging up steps forward through them, one item per 9 px.

#include "corvel/ui/widgets/Look.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <utility>

namespace corvel::ui
{
class SelectField : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit SelectField(juce::Colour colour);

    /** Called with the chosen index, also when the selected item is chosen again. */
    std::function<void(int index)> onChange;

    /** Set these, then repaint. */
    float fontSize = 0.0f; // 0: 9 in chip style, 10 otherwise
    juce::Colour colour;
    bool chipStyle = false;  // the compact style of chip rows
    bool dragSelect = false; // vertical drags step through the items
    int dragMin = 0;
    int dragMax = -1; // -1: the last item

    /** Takes the list; the selection index is kept as it is. */
    void setItems(juce::StringArray items);
    const juce::StringArray& getItems() const { return items; }

    /** Stores and repaints on a change; never calls onChange. */
    void setSelected(int index);
    int getSelected() const { return selected; }

    /** A text shown in place of the selected item while not empty; repaints on a change only. */
    void setText(juce::String text);

    /** What the field shows: the override text, the selected item, or "—" when the selection
        lies outside the list. */
    juce::String shownText() const;

    /** The indexes a drag may reach, [lo, hi]: [0, 0] with fewer than two items. */
    std::pair<int, int> dragRange() const;

    bool isMenuOpen() const { return menuOpen; }

    /** The menu of the items as the field shows it: ids index + 1, the selected one ticked. */
    juce::PopupMenu buildMenu();

    /** The handler a shown menu reports to: it drops results that arrive after the field is gone. */
    std::function<void(int)> menuResultHandler();

    void paint(juce::Graphics& g) override;
    /** Repaints: a disabled control is drawn faded. */
    void enablementChanged() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    juce::StringArray items;
    juce::String overrideText;
    theme::Look look;
    int selected = 0;
    bool menuOpen = false;
    int dragStartIndex = 0;

    void menuChosen(int result);
};
} // namespace corvel::ui
