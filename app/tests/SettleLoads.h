#pragma once
// Waits on the test's own thread for what the window asked of the sample loader: a build by
// name's picks, an opened project's samples and their onsets.

#include "WaitUntil.h"
#include "mainwindow/MainComponent.h"

namespace corvel::test
{
/** Ticks the window until it waits for nothing more from the loader; false when it still does
    once the tests' patience ran out. */
inline bool settleLoads(MainComponent& window)
{
    return waitUntil([&window] {
        window.timerTick();
        return ! window.samplesOnTheirWay();
    });
}
} // namespace corvel::test
