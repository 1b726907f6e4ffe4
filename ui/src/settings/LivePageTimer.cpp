#include "corvel/ui/settings/LivePageTimer.h"

namespace corvel::ui
{
LivePageTimer::LivePageTimer(juce::Component& followed, int interval, std::function<void()> onShow,
                             std::function<void()> onStep)
    : page(followed), intervalMs(interval), refresh(std::move(onShow)), step(std::move(onStep))
{
    page.addComponentListener(this);
}

LivePageTimer::~LivePageTimer()
{
    stopTimer();
    page.removeComponentListener(this);
}

void LivePageTimer::componentVisibilityChanged(juce::Component&)
{
    if (page.isVisible())
    {
        refresh();
        startTimer(intervalMs);
    }
    else
        stopTimer();
}
} // namespace corvel::ui
