#include "corvel/ui/widgets/WindowLook.h"

namespace corvel::ui
{
WindowLook::WindowLook(juce::Component& window, Reach r)
    : owner(window), reach(r), tips(&window, kTooltipDelayMs)
{
    tips.setLookAndFeel(&lookAndFeel);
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
