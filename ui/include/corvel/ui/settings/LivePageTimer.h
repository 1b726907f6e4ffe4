#pragma once
// The live step of a settings page (device polls, meters, lights) runs only while the page is
// shown: a page costs nothing behind another tab. Showing the page refreshes it at once and
// starts the step at the page's own interval; hiding it stops the step, and so does the page
// going away.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace corvel::ui
{
class LivePageTimer : private juce::Timer, private juce::ComponentListener
{
public:
    /** Follows `page`, which outlives this (make it a member of the page). */
    LivePageTimer(juce::Component& page, int intervalMs, std::function<void()> refresh, std::function<void()> step);
    ~LivePageTimer() override;

private:
    juce::Component& page;
    const int intervalMs;
    const std::function<void()> refresh, step;

    void componentVisibilityChanged(juce::Component&) override;
    void timerCallback() override { step(); }
};
} // namespace corvel::ui
