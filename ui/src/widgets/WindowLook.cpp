#include "corvel/ui/widgets/WindowLook.h"

namespace corvel::ui
{
WindowLook::WindowLook(juce::Component& window, Reach r) : owner(window), reach(r), tips(&window, kTooltipDelayMs)
{
    tips.setLookAndFeel(&lookAndFeel);
    // A tip lies over the window's own controls: a click or a drag that lands on it is theirs,
    // as it is under a tip shown in a window of its own.
    tips.setInterceptsMouseClicks(false, false);
    if (reach == Reach::everyWindow)
        juce::LookAndFeel::setDefaultLookAndFeel(&lookAndFeel);
    else
        owner.setLookAndFeel(&lookAndFeel);
}

WindowLook::~WindowLook()
{
    tips.setLookAndFeel(nullptr);
    if (reach == Reach::thisWindow)
        owner.setLookAndFeel(nullptr);
    else if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lookAndFeel)
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}
} // namespace corvel::ui
