#pragma once
// Where the main window first appears.

#include <juce_graphics/juce_graphics.h>

#include <optional>

namespace corvel
{
constexpr int kMinWindowWidth = 1100, kMinWindowHeight = 640;

/** The bounds "CORVEL_WINDOW" asks for: "<width>x<height>", each read as the C library reads a
    leading integer, at 80, 80. Nothing unless both numbers are above 0. */
std::optional<juce::Rectangle<int>> requestedWindowBounds(const juce::String& value);

/** The main display's user area, or the minimum size centred on it when the area is smaller. */
juce::Rectangle<int> displayWindowBounds(juce::Rectangle<int> userArea);

/** The display rule once the window manager's frame is known: the frame, title bar included,
    fills the user area where the area holds the minimum content size and the frame, and is
    centred on it where only the content fits. Where the area is smaller than the minimum, the
    minimum content is centred as displayWindowBounds has it. */
juce::Rectangle<int> framedDisplayBounds(juce::Rectangle<int> userArea, juce::BorderSize<int> frame);

/** The whole rule: the variable's bounds, else the display rule, else (no main display) the
    current size grown to the minimum at 0, 0. */
juce::Rectangle<int> initialWindowBounds(const juce::String& windowVariable,
                                         std::optional<juce::Rectangle<int>> mainUserArea,
                                         juce::Rectangle<int> current);
} // namespace corvel
