#pragma once
// How the window ties the master effects bar's record controls to the take flow and the rig:
// the button starts and stops takes, the bar follows the take, shows its time and keeps the
// chosen format in the general settings.

#include "MasterTakeFlow.h"

#include "corvel/ui/master/MasterFxBar.h"

#include <functional>

/** Does nothing unless the rig can record the master. `showStatus` takes the lines the wiring
    itself reports (a format choice that could not be written). */
void wireRecordControls(corvel::ui::MasterFxBar& bar, MasterTakeFlow& takes, corvel::Rig& rig,
                        std::function<void(const juce::String&, juce::Colour)> showStatus);
