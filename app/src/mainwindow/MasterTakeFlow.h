#pragma once
// The musician's side of master recording, on the message thread: the record button starts and
// stops a take; each finished take waits in a queue until a save dialog keeps it as WAV or MP3
// or the musician discards it. MP3s are encoded on threads of their own, which the flow waits
// for as it goes. Every take not yet saved or discarded is listed in the app-data folder, so a
// take left in the temporary folder by a quit or a failure is offered again at the next start.

#include "corvel/rig/Rig.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

class MasterTakeFlow
{
public:
    /** The status line's colour roles. */
    enum class Tone
    {
        recording,
        ok,
        warning
    };

    explicit MasterTakeFlow(corvel::Rig& rig);
    ~MasterTakeFlow();
    MasterTakeFlow(const MasterTakeFlow&) = delete;
    MasterTakeFlow& operator=(const MasterTakeFlow&) = delete;

    /** Shows a line in the window's status line. */
    std::function<void(const juce::String&, Tone)> showStatus;
    /** The current project file (empty before the first save); it names proposed takes. */
    std::function<juce::File()> projectFile;
    /** Tells the record button whether a take runs. */
    std::function<void(bool)> onRecordingChanged;

    bool hasAudioDevice() const;
    /** An audio device is open and running: what a take needs. */
    bool deviceRunning() const;
    /** The record button's tooltip, as the device is now: whether a click can record. */
    juce::String recordTip() const;

    /** The record button: starts a take, or stops the running one; without an audio device it
        says so in the status line and the log. */
    void startMasterRecording();
    /** A finished take from the rig: reports it, then saves it to the bounce target or queues it. */
    void takeFinished(corvel::Rig::MasterTake take);
    /** Opens the save dialog for the oldest pending take. */
    void nextMasterTake();
    /** Saves a take to `file` as MP3 (on its own thread) or WAV. */
    void saveMasterTake(corvel::Rig::MasterTake take, juce::File file, bool mp3);

    /** The developer hook "CORVEL_BOUNCE" ("seconds:path"): with an audio device, records one take
        3000 ms later for that many seconds and saves every take to the path without a dialog. */
    void readBounceHook(const juce::String& value);

    /** The save dialog's answer for the oldest pending take; an empty file means it was cancelled,
        which asks whether to discard the take. `mp3` is the format the dialog offered. */
    void dialogAnswered(const juce::File& chosen, bool mp3);

    /** At start: the takes an earlier run left unsaved (still on disk, named as the recorder
        names takes) join the queue, and the save dialog opens for the first. */
    void offerLeftTakes();
    /** "takes-unsaved.txt" in the app-data folder: one take path a line. */
    static juce::File unsavedTakesFile();

    /** How long the flow, as it goes, lets an MP3 encoding finish before it stops it. */
    int mp3FinishMs = 2000;

    const std::deque<corvel::Rig::MasterTake>& pending() const { return pendingTakes; }
    bool dialogOpen() const { return takeDialogOpen; }
    const juce::String& bouncePath() const { return bounceTarget; }

private:
    corvel::Rig& rig;
    std::deque<corvel::Rig::MasterTake> pendingTakes;
    bool takeDialogOpen = false;
    juce::String bounceTarget;
    juce::String lastStatus;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    class Mp3Job;
    std::vector<std::unique_ptr<Mp3Job>> mp3Jobs;

    void status(const juce::String& text, Tone tone);
    void recordingChanged(bool recording);
    void savedAs(const juce::File& file);
    /** The status line and the log of a save that failed; the take's WAV is still where it was. */
    void saveFailed(const juce::File& file, const juce::String& logLine);
    /** The unsaved list: a take joins it when it starts or arrives and leaves it once saved or discarded. */
    static void rememberUnsaved(const juce::File& take);
    static void forgetUnsaved(const juce::File& take);
    /** A save failed: the box says why, and once the musician has read it the take's dialog
        opens again (not for the bounce hook's fixed target). */
    void offerAgain(const corvel::Rig::MasterTake& take, const juce::String& title, const juce::String& message);
    /** Runs `job` on the message thread later, unless this flow has gone by then. */
    template <typename Job>
    static std::function<void()> whileAlive(const std::shared_ptr<int>& token, MasterTakeFlow* flow, Job job);
};
