#include "MasterFxWiring.h"

#include "corvel/app/GeneralSettings.h"
#include "corvel/audio/Mp3Encoder.h"
#include "corvel/ui/widgets/Theme.h"

void wireRecordControls(corvel::ui::MasterFxBar& bar, MasterTakeFlow& takes, corvel::Rig& rig,
                        std::function<void(const juce::String&, juce::Colour)> showStatus)
{
    if (! rig.canRecordMaster())
        return;
    bar.showRecordControls();
    bar.setMp3Available(corvel::isMp3Available());
    bar.setMp3(corvel::GeneralSettings::get().bounceMp3);
    bar.onRecord = [&takes] { takes.startMasterRecording(); };
    // Asked each time the tip shows, so it follows the device as it comes and goes.
    bar.recordButton().tooltip = [&takes] { return takes.recordTip(); };
    takes.onRecordingChanged = [&bar](bool on) { bar.setRecording(on); };
    bar.elapsed = [&rig] { return rig.takeSeconds(); };
    bar.onFormat = [showStatus = std::move(showStatus)](bool mp3) {
        auto& settings = corvel::GeneralSettings::get();
        settings.bounceMp3 = mp3;
        // Unsaved, the choice would be gone at the next start without a word: say so now.
        if (! settings.save() && showStatus)
            showStatus("could not write general.json", theme::colours().amber);
    };
}
