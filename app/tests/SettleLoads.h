#pragma once
// Waits on the test's own thread for what the window asked of the sample loader: a build by
// name's picks, an opened project's samples and their onsets.

#include "mainwindow/MainComponent.h"

namespace corvel::test
{
/** Ticks the window until it waits for nothing more from the loader; false after 20 s. */
inline bool settleLoads(MainComponent& window)
{
    const auto until = juce::Time::getMillisecondCounterHiRes() + 20000.0;
    window.timerTick();
    while (window.samplesOnTheirWay() && juce::Time::getMillisecondCounterHiRes() < until)
    {
        juce::Thread::sleep(2);
        window.timerTick();
    }
    return ! window.samplesOnTheirWay();
}
} // namespace corvel::test
