#pragma once
// The musician's side of master recording, on the message thread: the record button starts and
// stops a take; each finished take waits in a queue until a save dialog keeps it as WAV or MP3
// or the musician discards it. MP3s are encoded on a one-off thread.

#include "corvel/rig/Rig.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <functional>
#include <memory>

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

    /** The record button: starts a take, or stops the running one. */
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

    void status(const juce::String& text, Tone tone);
    void recordingChanged(bool recording);
    void savedAs(const juce::File& file);
    /** The status line and the log of a save that failed; the take's WAV is still where it was. */
    void saveFailed(const juce::File& file, const juce::String& logLine);
    /** Runs `job` on the message thread later, unless this flow has gone by then. */
    template <typename Job>
    static std::function<void()> whileAlive(const std::shared_ptr<int>& token, MasterTakeFlow* flow, Job job);
};
