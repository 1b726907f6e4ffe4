#pragma once
// The look and feel of pop-up menus and tooltips, and the theme's colours for every part of the
// framework a window shows (combo boxes, labels, list boxes, text editors, alert windows...).
// Every Look alive follows theme switches.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace theme
{
class Look : public juce::LookAndFeel_V4
{
public:
    Look();
    ~Look() override;

    Look(const Look&) = delete;
    Look& operator=(const Look&) = delete;

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    /** Every menu window: a click that closes it does nothing else (DismissingClick.h). */
    void preparePopupMenuWindow(juce::Component& window) override;

    /** Sets the menu and tooltip colour ids, and those of the framework's parts, from the current
        palette. */
    void applyColours();

    /** Every Look that exists, oldest first. */
    static const std::vector<Look*>& liveLooks();

    /** applyColours on every live Look, in list order. */
    static void recolourLiveLooks();
};
} // namespace theme
