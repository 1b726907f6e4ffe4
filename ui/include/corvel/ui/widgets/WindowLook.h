#pragma once
// What a top-level window needs to look like the rest of the program: the theme's Look for its
// whole tree and a tooltip window that shows the tips of its own components, in the Look's
// colours, after the mouse rests on them.

#include "corvel/ui/widgets/Look.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::ui
{
class WindowLook
{
public:
    enum class Reach
    {
        /** The Look is set on the window, which passes it down its tree. */
        thisWindow,
        /** The Look is also the process's default while it lives: menu bars, menus, alert windows
            and the file chooser, which no window of ours holds, draw with it. */
        everyWindow,
    };

    static constexpr int kTooltipDelayMs = 700;

    /** `window` is the window itself or its content; it outlives this. */
    WindowLook(juce::Component& window, Reach reach);
    ~WindowLook();

    WindowLook(const WindowLook&) = delete;
    WindowLook& operator=(const WindowLook&) = delete;

    theme::Look& look() { return lookAndFeel; }
    juce::TooltipWindow& tooltips() { return tips; }

private:
    juce::Component& owner;
    Reach reach;
    theme::Look lookAndFeel;
    juce::TooltipWindow tips; // after the Look, so it goes first
};
} // namespace corvel::ui
