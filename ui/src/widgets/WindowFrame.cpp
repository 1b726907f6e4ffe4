#include "corvel/ui/widgets/WindowFrame.h"

#include "corvel/ui/widgets/NativeWindowName.h"

namespace corvel::ui
{
namespace
{
constexpr int kPollMs = 20;
constexpr int kPollsPerWake = 5;

/** One side of the rule: the content length and its start in `area` for a frame that adds
    `before` and `after` around it. */
std::pair<int, int> centredSpan(int areaStart, int areaLength, int before, int after, int wanted, int minimum)
{
    const int room = areaLength - before - after;
    const int length = juce::jmax(minimum, juce::jmin(wanted, room));
    const int frameStart = areaStart + (areaLength - (length + before + after)) / 2;
    return { frameStart + before, length };
}
} // namespace

juce::Rectangle<int> centredFrameBounds(juce::Rectangle<int> area, juce::BorderSize<int> frame, juce::Point<int> wanted,
                                        juce::Point<int> minimum)
{
    const auto [x, w]
        = centredSpan(area.getX(), area.getWidth(), frame.getLeft(), frame.getRight(), wanted.x, minimum.x);
    const auto [y, h]
        = centredSpan(area.getY(), area.getHeight(), frame.getTop(), frame.getBottom(), wanted.y, minimum.y);
    return { x, y, w, h };
}

FramePlacer::FramePlacer(juce::Component& w, Place p) : window(w), place(std::move(p)) {}

FramePlacer::~FramePlacer() { stopTimer(); }

void FramePlacer::placeWhenFramed()
{
    if (started)
        return;
    started = true;
    startedAt = juce::Time::getMillisecondCounter();
    timerCallback(); // a frame already known places the window at once
    if (! done)
        startTimer(kPollMs);
}

void FramePlacer::timerCallback()
{
    auto* peer = window.getPeer();
    const auto frame = peer != nullptr ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize{};
    if (frame && (frame->getTopAndBottom() > 0 || frame->getLeftAndRight() > 0))
    {
        stopTimer();
        done = true;
        const auto bounds = place(*frame);
        if (! bounds.isEmpty() && bounds != window.getBounds())
            window.setBounds(bounds);
        return;
    }
    if (juce::Time::getMillisecondCounter() - startedAt >= (juce::uint32) kPatienceMs)
    {
        stopTimer();
        return;
    }
    // The frame may already sit in Xlib's queue, unread by JUCE until X sends something more.
    if (peer != nullptr && ++polls % kPollsPerWake == 0)
        wakeWindowEvents(*peer);
}
} // namespace corvel::ui
