#pragma once
// Writes the autosave on a thread of its own. The message thread only copies the state (a
// snapshot); turning a full project into its document text takes far longer than a frame, so
// the text, the comparison with the last autosave and the clean state, and the write happen
// here. Only the newest snapshot waits: one handed in while another waits replaces it.

#include "corvel/session/SceneGrid.h"
#include "corvel/session/SessionData.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <mutex>
#include <thread>

class AutosaveWriter
{
public:
    enum class Outcome
    {
        none,      // nothing handed in yet
        unchanged, // the text equals the last autosave or the clean state
        written,
        failed, // the previous autosave is as it was
    };

    AutosaveWriter();
    /** Waits for a write under way (it replaces the file whole, so it is short), drops one
        still waiting. */
    ~AutosaveWriter();

    /** The text of the clean state (start-up or New), never worth autosaving. */
    void setCleanText(const juce::String& text);
    /** What the autosave file holds now (after a restore from it). */
    void setAutosavedText(const juce::String& text);

    void post(corvel::SessionData session, corvel::SceneGrid grid, const juce::File& file);
    /** Blocks until every snapshot handed in is done; the outcome of the last one. */
    Outcome finish();

private:
    struct Job
    {
        corvel::SessionData session;
        corvel::SceneGrid grid;
        juce::File file;
    };

    std::mutex lock;
    std::condition_variable wake, idle;
    std::unique_ptr<Job> waiting;
    bool busy = false, stopping = false;
    Outcome last = Outcome::none;
    juce::String cleanText, autosavedText;
    bool failureLogged = false; // the writer thread's own
    std::thread thread;

    void run();
    Outcome write(const Job& job);
};
