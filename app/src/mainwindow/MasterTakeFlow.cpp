#include "MasterTakeFlow.h"

#include "corvel/app/GeneralSettings.h"
#include "corvel/audio/Mp3Encoder.h"
#include "corvel/io/AppData.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/io/SmallText.h"
#include "corvel/io/TextFiles.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/platform/Platform.h"
#include "corvel/platform/RegularFile.h"
#include "corvel/rig/TakeSaving.h"
#include "corvel/ui/widgets/FileDialogs.h"
#include "corvel/ui/widgets/SystemSeam.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <mutex>

namespace
{
const juce::String kWriteFailed = "writing the recording failed";
const juce::String kRecordingStatus = "recording the master";
constexpr int kMp3StopMs = 5000;
constexpr juce::int64 kMaxUnsavedListBytes = 64 * 1024;

/** The unsaved list is read and written from the message thread and from finished MP3 jobs. */
std::mutex& unsavedLock()
{
    static std::mutex lock;
    return lock;
}

/** Only what the recorder itself makes is ever offered or moved: a list that names anything
    else (edited, or from elsewhere) cannot make Corvel touch another file. The temporary folder
    is every user's: a take is a regular file of this user's own, never a link, a pipe (whose
    reading would wait for a writer for good), a socket or a device. */
bool isLeftTake(const juce::File& file)
{
    return file.getFileName().startsWith("Corvel master ") && file.hasFileExtension("wav")
           && corvel::platform::isOwnRegularFile(file);
}

/** The listed paths, with lock held. */
juce::StringArray readUnsavedLocked()
{
    juce::StringArray paths;
    const auto list = MasterTakeFlow::unsavedTakesFile();
    if (list.getFullPathName().isEmpty())
        return paths;
    // A missing list is none; anything else standing there that cannot be read says so, once.
    const auto bytes = corvel::io::readBytesWithin(list, kMaxUnsavedListBytes);
    if (! bytes)
        return paths;
    paths.addLines(corvel::io::decodeUtf8(bytes->data(), bytes->size())); // lenient: the file may be damaged
    paths.trim();
    paths.removeEmptyStrings();
    paths.removeDuplicates(false);
    return paths;
}

void writeUnsavedLocked(const juce::StringArray& paths)
{
    const auto list = MasterTakeFlow::unsavedTakesFile();
    if (list.getFullPathName().isEmpty())
        return;
    if (paths.isEmpty())
    {
        list.deleteFile();
        return;
    }
    corvel::io::writeTextReplacing(list, paths.joinIntoString("\n") + "\n");
}

double wavSeconds(const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::String problem;
    if (auto stream = corvel::platform::openForReading(file, problem))
        reader.reset(wav.createReaderFor(stream.release(), true));
    return reader != nullptr && reader->sampleRate > 0 ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;
}
} // namespace

/** One MP3 save on a thread of its own, which the flow waits for (or stops) as it goes. */
class MasterTakeFlow::Mp3Job : public juce::Thread
{
public:
    Mp3Job(const std::shared_ptr<int>& token, MasterTakeFlow& owner, corvel::Rig::MasterTake t, juce::File target)
        : juce::Thread("Corvel mp3"), alive(token), flow(&owner), take(std::move(t)), file(std::move(target))
    {
    }
    ~Mp3Job() override { stopThread(kMp3StopMs); }

    void run() override
    {
        const auto error = corvel::saveTakeAsMp3(take.file, file, [this] { return threadShouldExit(); });
        if (error.isEmpty())
        {
            forgetUnsaved(take.file); // here: the flow may be gone before the message thread hears
            if (alive.expired())
                corvel::diagnostics::log("bounce: saved " + corvel::platform::fileNameOf(file.getFullPathName())
                                         + " as Corvel closed");
        }
        else if (error == corvel::kMp3Stopped)
        {
            corvel::diagnostics::log("bounce: mp3 stopped as Corvel closed; the recording waits at "
                                     + take.file.getFullPathName());
            return;
        }
        juce::MessageManager::callAsync(
            whileAlive(alive.lock(), flow, [take = take, file = file, error](MasterTakeFlow& self) {
                if (error.isEmpty())
                {
                    self.savedAs(file);
                    return;
                }
                self.saveFailed(file, "bounce: mp3 failed: " + error);
                self.offerAgain(take, "Could not save the MP3",
                                error + "\n\nThe recording is still at " + take.file.getFullPathName());
            }));
    }

private:
    std::weak_ptr<int> alive; // weak: a job must not keep a gone flow looking alive
    MasterTakeFlow* flow;
    corvel::Rig::MasterTake take;
    juce::File file;
};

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
    // An encoding is never cut by the program ending under it: it finishes, or it stops cleanly
    // and leaves its WAV listed for the next start.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax(0, mp3FinishMs);
    for (auto& job : mp3Jobs)
        job->waitForThreadToExit(juce::jmax(0, (int) (deadline - juce::Time::getMillisecondCounter())));
    mp3Jobs.clear();
}

juce::File MasterTakeFlow::unsavedTakesFile()
{
    const auto folder = corvel::appDataFolder();
    return folder.getFullPathName().isEmpty() ? juce::File() : folder.getChildFile("takes-unsaved.txt");
}

void MasterTakeFlow::rememberUnsaved(const juce::File& take)
{
    if (take.getFullPathName().isEmpty())
        return;
    const std::lock_guard<std::mutex> held(unsavedLock());
    auto paths = readUnsavedLocked();
    if (paths.contains(take.getFullPathName()))
        return;
    paths.add(take.getFullPathName());
    writeUnsavedLocked(paths);
}

void MasterTakeFlow::forgetUnsaved(const juce::File& take)
{
    const std::lock_guard<std::mutex> held(unsavedLock());
    auto paths = readUnsavedLocked();
    if (paths.indexOf(take.getFullPathName()) < 0)
        return;
    paths.removeString(take.getFullPathName());
    writeUnsavedLocked(paths);
}

void MasterTakeFlow::offerLeftTakes()
{
    std::vector<juce::File> left;
    {
        const std::lock_guard<std::mutex> held(unsavedLock());
        const auto paths = readUnsavedLocked();
        juce::StringArray kept;
        for (const auto& path : paths)
            if (juce::File::isAbsolutePath(path) && isLeftTake(juce::File(path)))
            {
                kept.add(path);
                left.emplace_back(path);
            }
        if (kept != paths)
            writeUnsavedLocked(kept);
    }
    const auto recordingNow = rig.recordingFile();
    int offered = 0;
    for (const auto& file : left)
    {
        const bool queued = std::any_of(pendingTakes.begin(), pendingTakes.end(),
                                        [&file](const corvel::Rig::MasterTake& t) { return t.file == file; });
        if (queued || file == recordingNow)
            continue;
        corvel::Rig::MasterTake take;
        take.file = file;
        take.seconds = wavSeconds(file);
        if (take.seconds <= 0.0)
            continue; // nothing to hear in it; it stays where it is, listed
        pendingTakes.push_back(take);
        ++offered;
        corvel::diagnostics::log("bounce: a take from an earlier run is not saved yet: " + file.getFullPathName());
    }
    if (offered == 0)
        return;
    status(offered == 1 ? juce::String("a recording from an earlier run is not saved yet")
                        : juce::String(offered) + " recordings from an earlier run are not saved yet",
           Tone::warning);
    if (! takeDialogOpen)
        nextMasterTake();
}

void MasterTakeFlow::offerAgain(const corvel::Rig::MasterTake& take, const juce::String& title,
                                const juce::String& message)
{
    std::weak_ptr<int> weak = alive;
    corvel::ui::systemSeam().showMessage(
        juce::MessageBoxIconType::WarningIcon, title, message, {}, [this, weak, take](int) {
            if (weak.expired() || bounceTarget.isNotEmpty() || ! take.file.existsAsFile())
                return;
            pendingTakes.push_back(take);
            if (! takeDialogOpen)
                nextMasterTake();
        });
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

bool MasterTakeFlow::deviceRunning() const
{
    // A device whose server went away stays the current one, stopped: it records nothing either.
    return hasAudioDevice() && rig.deviceManager()->getCurrentAudioDevice()->isPlaying();
}

juce::String MasterTakeFlow::recordTip() const
{
    return deviceRunning() ? juce::String("Record the master; click again to stop")
                           : juce::String("No audio device is open: the master cannot be recorded");
}

void MasterTakeFlow::startMasterRecording()
{
    if (! rig.canRecordMaster())
        return;
    if (rig.isRecording())
    {
        rig.stopMasterTake(); // the take arrives later through takeFinished
        recordingChanged(false);
        return;
    }
    // Without a device the button still answers: it says why nothing records, rather than
    // taking the click in silence.
    if (deviceRunning() && rig.startMasterTake())
    {
        rememberUnsaved(rig.recordingFile());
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
        forgetUnsaved(take.file);
        return;
    }
    rememberUnsaved(take.file);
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
    const auto name
        = corvel::proposedTakeName(projectFile ? projectFile() : juce::File(), juce::Time::getCurrentTime(), mp3);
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
    corvel::ui::systemSeam().showMessage(juce::MessageBoxIconType::QuestionIcon, "Discard this recording?",
                                         "It has not been saved anywhere yet.", { "Save...", "Discard" },
                                         [this, weak](int button) {
                                             if (weak.expired() || pendingTakes.empty())
                                                 return;
                                             // Only "Discard" (or Escape) deletes; a box closed any other way keeps the take.
                                             if (button != 1)
                                             {
                                                 nextMasterTake(); // the same take again
                                                 return;
                                             }
                                             pendingTakes.front().file.deleteFile();
                                             forgetUnsaved(pendingTakes.front().file);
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
            forgetUnsaved(take.file);
            savedAs(file);
            return;
        }
        saveFailed(file, "bounce: wav failed: Could not write " + file.getFullPathName());
        offerAgain(take, "Could not save the recording",
                   "Could not write " + file.getFullPathName() + "\n\nThe recording is still at "
                       + take.file.getFullPathName());
        return;
    }

    status("saving " + name + " ...", Tone::ok);
    mp3Jobs.erase(
        std::remove_if(mp3Jobs.begin(), mp3Jobs.end(), [](const auto& job) { return ! job->isThreadRunning(); }),
        mp3Jobs.end());
    mp3Jobs.push_back(std::make_unique<Mp3Job>(alive, *this, take, file));
    mp3Jobs.back()->startThread();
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
                                        juce::Timer::callAfterDelay(
                                            stopAfterMs, whileAlive(self.alive, &self, [](MasterTakeFlow& later) {
                                                if (later.rig.isRecording())
                                                    later.startMasterRecording();
                                            }));
                                }));
}
