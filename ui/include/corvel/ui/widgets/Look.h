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

    /** A box's whole rectangle, so no corner shows the desktop as black without a compositor,
        and its icon whole inside the left column the box keeps for it. */
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                      juce::TextLayout& textLayout) override;
    /** Without a compositor the pop-up (the EQ shape, the copyable name) is a plain panel: the
        bubble's transparent surround and its arrow would show as black. */
    void drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                  juce::Image& cachedImage) override;
    /** The file chooser's size and date columns in the secondary text colour, which reads in
        both modes (the framework draws them in a fixed dark grey). */
    void drawFileBrowserRow(juce::Graphics& g, int width, int height, const juce::File& file,
                            const juce::String& filename, juce::Image* icon, const juce::String& fileSizeDescription,
                            const juce::String& fileTimeDescription, bool isDirectory, bool isItemSelected,
                            int itemIndex, juce::DirectoryContentsDisplayComponent& list) override;

    /** Sets the menu and tooltip colour ids, and those of the framework's parts, from the current
        palette. */
    void applyColours();

    /** Every Look that exists, oldest first. */
    static const std::vector<Look*>& liveLooks();

    /** applyColours on every live Look, in list order. */
    static void recolourLiveLooks();
};
} // namespace theme
