#include "MasterTakeFlow.h"

#include "corvel/app/Diagnostics.h"
#include "corvel/app/GeneralSettings.h"
#include "corvel/audio/Mp3Encoder.h"
#include "corvel/rig/TakeSaving.h"
#include "corvel/platform/Platform.h"
#include "corvel/ui/widgets/FileDialogs.h"
#include "corvel/ui/widgets/SystemSeam.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <cmath>

namespace
{
const juce::String kWriteFailed = "writing the recording failed";
const juce::String kRecordingStatus = "recording the master";
} // namespace

template <typename Job>
std::function<void()> MasterTakeFlow::whileAlive(const std::shared_ptr<int>& token, MasterTakeFlow* flow, Job job)
{
    std::weak_ptr<int> weak = token;
    return [weak, flow, job] {
        if (! weak.expired())
            job(*flow);
    };
}

MasterTakeFlow::MasterTakeFlow(corvel::Rig& r) : rig(r)
{
    // LAME is looked for once per process; doing it now keeps the first save from waiting on it.
    if (hasAudioDevice())
        corvel::isMp3Available();
}

MasterTakeFlow::~MasterTakeFlow()
{
    // Timers, dialogs and encodings still on their way find the token gone and do nothing.
    alive.reset();
}

bool MasterTakeFlow::hasAudioDevice() const
{
    auto* devices = rig.deviceManager();
    return rig.canRecordMaster() && devices != nullptr && devices->getCurrentAudioDevice() != nullptr;
}

void MasterTakeFlow::status(const juce::String& text, Tone tone)
{
    lastStatus = text;
    if (showStatus)
        showStatus(text, tone);
}

void MasterTakeFlow::recordingChanged(bool recording)
{
    if (onRecordingChanged)
        onRecordingChanged(recording);
}

void MasterTakeFlow::startMasterRecording()
{
    if (! hasAudioDevice())
        return;
    if (rig.isRecording())
    {
        rig.stopMasterTake(); // the take arrives later through takeFinished
        recordingChanged(false);
        return;
    }
    if (rig.startMasterTake())
    {
        recordingChanged(true);
        status(kRecordingStatus, Tone::recording);
        corvel::diagnostics::log("bounce: recording");
    }
    else
    {
        status("could not start recording: no audio device running, or no room for the file", Tone::warning);
        corvel::diagnostics::log("bounce: start refused");
    }
}

void MasterTakeFlow::takeFinished(corvel::Rig::MasterTake take)
{
    recordingChanged(false);
    if (take.file.getFullPathName().isEmpty() || ! take.file.existsAsFile() || take.seconds <= 0.0)
    {
        status("nothing was recorded", Tone::warning);
        if (take.file.existsAsFile())
            take.file.deleteFile();
        return;
    }
    corvel::diagnostics::log("bounce: take " + juce::String(take.seconds, 2) + " s, dropped "
                             + juce::String(take.droppedMs, 1) + " ms"
                             + (take.reason.isNotEmpty() ? ", stopped: " + take.reason : juce::String()));
    // A disk that failed mid-take must not look like a good take; what was written is still offered.
    if (take.reason.startsWith(kWriteFailed))
        status("the recording stopped early: " + take.reason, Tone::warning);
    else if (lastStatus == kRecordingStatus)
        status({}, Tone::ok); // no longer true once the take is here, even while its dialog is open

    if (bounceTarget.isNotEmpty())
    {
        const juce::File target(bounceTarget);
        saveMasterTake(take, target, target.hasFileExtension("mp3") && corvel::isMp3Available());
        return;
    }
    pendingTakes.push_back(take);
    if (! takeDialogOpen)
        nextMasterTake();
}

void MasterTakeFlow::nextMasterTake()
{
    if (pendingTakes.empty())
        return;
    takeDialogOpen = true;
    const auto take = pendingTakes.front();

    auto& settings = corvel::GeneralSettings::get();
    const bool mp3 = settings.bounceMp3 && corvel::isMp3Available();
    const auto name = corvel::proposedTakeName(projectFile ? projectFile() : juce::File(), juce::Time::getCurrentTime(), mp3);
    const auto folder = corvel::takeSaveFolder(settings.bounceFolder);
    const auto proposed = folder.getFullPathName().isNotEmpty() ? folder.getChildFile(name) : juce::File();

    std::weak_ptr<int> weak = alive;
    corvel::ui::dialogs::chooseFileToSave(corvel::takeDialogTitle(take), proposed, mp3 ? "*.mp3" : "*.wav",
                                          [this, weak, mp3](const juce::File& chosen) {
                                              if (! weak.expired())
                                                  dialogAnswered(chosen, mp3);
                                          });
}

void MasterTakeFlow::dialogAnswered(const juce::File& chosen, bool mp3)
{
    if (pendingTakes.empty())
        return;
    if (chosen.getFullPathName().isNotEmpty())
    {
        const auto target = corvel::takeTargetFor(chosen, mp3, corvel::isMp3Available());
        auto& settings = corvel::GeneralSettings::get();
        settings.bounceFolder = target.file.getParentDirectory().getFullPathName();
        settings.save();

        const auto take = pendingTakes.front();
        pendingTakes.pop_front();
        takeDialogOpen = false;
        saveMasterTake(take, target.file, target.mp3);
        nextMasterTake();
        return;
    }

    std::weak_ptr<int> weak = alive;
    corvel::ui::systemSeam().showMessage(
        juce::MessageBoxIconType::QuestionIcon, "Discard this recording?", "It has not been saved anywhere yet.",
        { "Save...", "Discard" }, [this, weak](int button) {
            if (weak.expired() || pendingTakes.empty())
                return;
            // Only "Discard" (or Escape) deletes; a box closed any other way keeps the take.
            if (button != 1)
            {
                nextMasterTake(); // the same take again
                return;
            }
            pendingTakes.front().file.deleteFile();
            pendingTakes.pop_front();
            status("recording discarded", Tone::warning);
            corvel::diagnostics::log("bounce: discarded");
            takeDialogOpen = false;
            nextMasterTake();
        });
}

void MasterTakeFlow::savedAs(const juce::File& file)
{
    const auto name = corvel::platform::fileNameOf(file.getFullPathName());
    status("saved " + name, Tone::ok);
    corvel::diagnostics::log("bounce: saved " + name);
}

void MasterTakeFlow::saveFailed(const juce::File& file, const juce::String& logLine)
{
    status("could not save " + corvel::platform::fileNameOf(file.getFullPathName()), Tone::warning);
    corvel::diagnostics::log(logLine);
}

void MasterTakeFlow::saveMasterTake(corvel::Rig::MasterTake take, juce::File file, bool mp3)
{
    const auto name = corvel::platform::fileNameOf(file.getFullPathName());
    if (! mp3)
    {
        if (corvel::saveTakeAsWav(take.file, file))
        {
            savedAs(file);
            return;
        }
        saveFailed(file, "bounce: wav failed: Could not write " + file.getFullPathName());
        corvel::ui::systemSeam().showMessage(juce::MessageBoxIconType::WarningIcon, "Could not save the recording",
                                             "Could not write " + file.getFullPathName()
                                                 + "\n\nThe recording is still at " + take.file.getFullPathName(),
                                             {}, {});
        return;
    }

    status("saving " + name + " ...", Tone::ok);
    const auto token = alive;
    juce::Thread::launch([token, flow = this, take, file] {
        const auto error = corvel::saveTakeAsMp3(take.file, file);
        juce::MessageManager::callAsync(whileAlive(token, flow, [take, file, error](MasterTakeFlow& self) {
            if (error.isEmpty())
            {
                self.savedAs(file);
                return;
            }
            self.saveFailed(file, "bounce: mp3 failed: " + error);
            corvel::ui::systemSeam().showMessage(juce::MessageBoxIconType::WarningIcon, "Could not save the MP3",
                                                 error + "\n\nThe recording is still at " + take.file.getFullPathName(),
                                                 {}, {});
        }));
    });
}

void MasterTakeFlow::readBounceHook(const juce::String& value)
{
    if (value.isEmpty() || ! hasAudioDevice())
        return;
    juce::String error;
    const auto hook = corvel::parseBounceHook(value, error);
    if (! hook)
    {
        corvel::diagnostics::log("bounce: hook refused: " + error);
        return;
    }
    bounceTarget = hook->target.getFullPathName();
    const int stopAfterMs = (int) std::lround(hook->seconds * 1000.0);
    juce::Timer::callAfterDelay(3000, whileAlive(alive, this, [stopAfterMs](MasterTakeFlow& self) {
        self.startMasterRecording();
        if (self.rig.isRecording())
            juce::Timer::callAfterDelay(stopAfterMs, whileAlive(self.alive, &self, [](MasterTakeFlow& later) {
                if (later.rig.isRecording())
                    later.startMasterRecording();
            }));
    }));
}
