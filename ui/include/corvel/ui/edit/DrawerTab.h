#pragma once
// The edit drawer's tab: a chevron and the word "EDIT"; blue while the drawer is open.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class DrawerTab : public juce::Component
{
public:
    DrawerTab();

    std::function<void()> onClick;

    /** Set these, then repaint. */
    bool open = false;
    bool hover = false;   // kept by the enter and exit handlers
    bool downward = true; // the drawer opens downwards: the chevron points down while closed

    /** Where the chevron-gap-word group sits: its left edge (below 0 on a tab narrower than the
        group), the gap between chevron and word (1..4 px) and the word's width. */
    struct Layout
    {
        int left, gap, wordWidth;
    };
    Layout layout() const;

    void paint(juce::Graphics& g) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
};
} // namespace corvel::ui
