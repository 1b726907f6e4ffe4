#pragma once
// The title a window manager shows for each of our windows. JUCE hands X only WM_NAME, which
// window managers that read _NET_WM_NAME first (openbox, most of today's) show mangled as soon
// as it holds more than ASCII ("Corvel  settings" for "Corvel — settings"); this writes the
// window's name as _NET_WM_NAME too, in UTF-8. Without an X display it does nothing.
// Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

namespace corvel::ui
{
/** Writes every titled top-level window's name as its _NET_WM_NAME, once per window and name. */
void nameNativeWindows();

/** Has the X server send the window an event, so that JUCE reads the ones it already holds.
    JUCE takes X events only when its connection has new bytes; those that a call of its own
    read on the way (a window manager's frame, for one) wait in Xlib's queue for the next byte,
    and with the mouse and keys still that can take for ever. Without an X display it does
    nothing. */
void wakeWindowEvents(juce::ComponentPeer& peer);

/** Runs nameNativeWindows whenever the keyboard focus moves, for as long as it lives: every new
    window (a box, a dialog, a file chooser) takes the focus as it opens. */
class NativeWindowNames : private juce::FocusChangeListener
{
public:
    NativeWindowNames();
    ~NativeWindowNames() override;
    NativeWindowNames(const NativeWindowNames&) = delete;
    NativeWindowNames& operator=(const NativeWindowNames&) = delete;

private:
    void globalFocusChanged(juce::Component*) override;
};
} // namespace corvel::ui
