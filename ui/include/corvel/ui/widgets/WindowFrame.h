#pragma once
// Placing a top-level window by its frame. Under a window manager the title bar and borders lie
// outside the bounds a window is given, and their size is known only once the manager has
// framed the window (JUCE then reads _NET_FRAME_EXTENTS into the peer). A window that must lie
// inside the work area is placed again at that moment. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
/** The content bounds of a window of content size `wanted` whose frame is centred in `area`:
    shrunk, never below `minimum`, where the frame would not fit inside. */
juce::Rectangle<int> centredFrameBounds(juce::Rectangle<int> area, juce::BorderSize<int> frame, juce::Point<int> wanted,
                                        juce::Point<int> minimum);

/** Waits for a window's frame and then places the window once, through `place`, which gets the
    frame's border and returns the content bounds. Gives up after kPatienceMs: without a window
    manager (or with one that draws no frame) the window keeps the bounds it has. */
class FramePlacer : private juce::Timer
{
public:
    using Place = std::function<juce::Rectangle<int>(juce::BorderSize<int> frame)>;
    static constexpr int kPatienceMs = 3000;

    FramePlacer(juce::Component& window, Place place);
    ~FramePlacer() override;
    FramePlacer(const FramePlacer&) = delete;
    FramePlacer& operator=(const FramePlacer&) = delete;

    /** Call once the window is on show: the first call starts the wait, later ones do nothing, so
        a window the musician moved since stays where it is. */
    void placeWhenFramed();
    /** True once the window was placed by its frame. */
    bool placed() const { return done; }

private:
    juce::Component& window;
    Place place;
    bool started = false, done = false;
    juce::uint32 startedAt = 0;
    int polls = 0;

    void timerCallback() override;
};
} // namespace corvel::ui
