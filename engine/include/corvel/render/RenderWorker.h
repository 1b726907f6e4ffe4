#pragma once
// The background thread ("corvel render") that carries out one render request: a list of jobs,
// one per player, each bouncing the player to a WAV file, writing its roll as a MIDI file or
// copying its sample file into one folder. Every job works on the copy of the session taken when
// the request was made, so nothing here touches the live engine.

#include "corvel/audio/SampleData.h"
#include "corvel/session/SessionData.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <vector>

namespace corvel::ui
{
/** One entry of a request. `kind` is a RenderKind; any other value bounces. */
struct RenderJob
{
    int player = 0;
    int kind = 0;
    SamplePtr sample;  // the player's sample when the job was made; may be null for copies and MIDI
    juce::File source; // the player's sample file, for copies
    juce::String name; // the sample's display name; may be empty
};

/** "01" to "24" for players 0 to 23. */
juce::String playerNumberText(int player);

/** A 24-bit stereo WAV of the two channels, written through a hidden sibling that is renamed
    over `file` on success, so a failed write leaves no truncated file. On false `error` holds
    the reason. */
bool writeRenderWav(const juce::File& file, const std::vector<float>& left, const std::vector<float>& right,
                    double sampleRate, juce::String& error);

class RenderWorker : public juce::Thread
{
public:
    /** `folder` must exist. Nothing runs until startThread. */
    RenderWorker(SessionData snapshot, std::vector<RenderJob> jobs, juce::File folder, double sampleRate);
    /** Aborts a bounce in progress (it writes nothing) and waits for the thread: a render that
        is killed half way could leave the heap in any state. */
    ~RenderWorker() override;

    void run() override;

    /** The progress line while it runs, the final status once finished. Any thread. */
    juce::String status() const;
    /** Full paths of every file written, in writing order. Any thread. */
    juce::StringArray written() const;

    /** Set once, after the final status is in place. */
    bool isFinished() const { return finished.load(); }
    int jobsDone() const { return done.load(); }
    int total() const { return (int) jobs.size(); }

    /** stem + " " + the tempo rounded (ties to even) + "bpm " + the bars without trailing zeros + "bar". */
    juce::String fileSuffix(const juce::String& stem, double bars) const;

    /** Called on the worker thread as job `index` starts; tests stop the worker there. Set it
        before startThread. */
    std::function<void(int index)> onJobStarting;

private:
    SessionData snapshot;
    std::vector<RenderJob> jobs;
    juce::File folder;
    double sampleRate;
    std::atomic<int> done{ 0 };
    std::atomic<bool> finished{ false };
    std::atomic<bool> abort{ false }; // read by the bounce once a block
    juce::CriticalSection lock;
    juce::String statusText;
    juce::StringArray writtenFiles;

    bool renderJob(const RenderJob& job, juce::String& error, juce::StringArray& clipped);
    bool bounce(const RenderJob& job, const juce::String& stem, juce::File& target, juce::String& error,
                juce::StringArray& clipped);
    bool writeMidi(const RenderJob& job, const juce::String& stem, juce::File& target, juce::String& error);
    bool copySource(const RenderJob& job, const juce::String& stem, juce::File& target, juce::String& error);
    void setStatus(const juce::String& text);
};
} // namespace corvel::ui
