#pragma once
// A click that closes a pop-up (a menu, a call-out box) only closes it. The framework closes a
// menu as soon as a press lands outside it and then hands that same press on to whatever lies
// under the pointer: an empty strip's view opened its file chooser, a waveform moved its markers.
// Every pop-up is watched here; when the last one goes while a mouse button is down, an invisible
// modal stand-in holds the rest of that click (the press, its drags and its release) back from
// every window, and steps aside as soon as the buttons are up. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace corvel::ui
{
/** Watches `popup`, a menu's window or a call-out box, until it is deleted. The theme's Look
    does it for every menu window it prepares. */
void closeOnlyOnDismissingClick(juce::Component& popup);

/** True while the rest of a click that closed a pop-up is being held back. */
bool isHoldingDismissingClick();

/** A call-out box with `content` pointing at `screenArea`, watched like a menu. */
juce::CallOutBox& launchCallOut(std::unique_ptr<juce::Component> content, juce::Rectangle<int> screenArea);
} // namespace corvel::ui
