#pragma once
// Tags the samples of one library folder by asking the musician's model about their names: the
// rows that need the model go out in batches of 60 on up to 16 worker threads, each batch with
// its own retries and rate-limit waits, and rows, progress and a final result come back on the
// message thread. The tagger never writes the library itself: its caller upserts what it gets.

#include "corvel/ai/AiSettings.h"
#include "corvel/ai/ModelCall.h"
#include "corvel/library/SampleIndex.h"
#include "corvel/library/UserVocab.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <vector>

namespace corvel::ui
{
class TagLibrary;

class AiTagger : public juce::Thread
{
public:
    struct Progress
    {
        int answered = 0;          // rows the model has answered in this run so far
        int total = 0;             // rows to send; 0 without a key
        int files = 0;             // audio files under the folder
        int kept = 0;              // rows taken over because the model had answered them before
        int inFlight = 0;          // batches being worked on now
        int waitingOutLimit = 0;   // of those, batches waiting out the service's rate limit now
        int batchesDone = 0;       // answered or failed
        int batchesTotal = 0;      // 0 without a key
        double elapsedSeconds = 0; // since the model phase began
    };

    struct Result
    {
        std::vector<library::SampleTags> rows; // one per audio file, in file order, with the answers merged
        juce::String lastError;                // only when a batch failed
        int answered = 0;
        int asked = 0; // rows sent to the model; 0 when the model phase did not run
        int keptFromBefore = 0;
        bool usedModel = false; // a key was present
        int batches = 0;        // started
        int batchesFailed = 0;
        int retried = 0; // answered on their second pass
        int rateLimitWaits = 0;
        bool cancelled = false;
        bool gaveUp = false; // three batches failed in a row (never on a cancel)
        bool accountRefused = false;
        int stoppedAt = 0;  // how far into the send list batches were taken
        double seconds = 0; // length of the model phase
    };

    /** The shared counters of one model phase; every access holds `lock`. */
    struct RunState
    {
        int total = 0;
        int batchSize = 60;
        int next = 0; // index in the send list of the next batch's first row
        int inFlight = 0;
        int failuresInRow = 0;
        int batchesStarted = 0;
        int batchesOk = 0;
        int batchesFailed = 0;
        int batchesRetried = 0;
        int rateLimitWaits = 0;
        bool cancelled = false, gaveUp = false, refused = false;
    };

    struct BatchOutcome
    {
        enum Code
        {
            answered = 0,
            failed = 1,
            rateLimited = 2,
            refused = 3,
            cancelled = 4 // the call was cut short by a cancel: neither answered nor failed
        };
        int code = failed;
        int retryAfterMs = 0;
    };

    /** How long the waits of a run are. Tests shorten them; set before `start`. */
    struct Pacing
    {
        double waitScale = 1.0; // every retry and rate-limit wait is multiplied by it
        AiCallLimits call;      // the bounds of each model call
    };

    using RowsCallback = std::function<void(std::vector<library::SampleTags>, Progress)>;

    AiTagger();
    /** Cancels (waits end, open connections close), then waits for the run to end. */
    ~AiTagger() override;

    /** Message thread. Starts a run over the folder's audio files with copies of the vocabulary
        and the library's rows; false, changing nothing, while a run is going. The callbacks run
        on the message thread, each posted with its own copy of the callback, so a post still
        queued when the tagger goes stays valid: whatever a callback refers to is its caller's to
        keep alive, or to check is still there. */
    bool start(const juce::String& folder, AiSettings& settings, const library::UserVocab& vocab,
               const TagLibrary& library, bool resendAll, RowsCallback onParsed, RowsCallback onBatch,
               std::function<void(Progress)> onProgress, std::function<void(Result)> onDone);

    /** Any thread; returns at once. The run still delivers its Result, marked cancelled. */
    void cancel();

    /** Message thread, for a caller that goes before the run's Result reaches it: cancels,
        waits for the run to end, and returns the rows the model answered in the last run (its
        answers merged), whether or not their batches reached the caller. */
    std::vector<library::SampleTags> stopAndTakeAnswers();

    void run() override;

    Pacing pacing;

private:
    void deliver(Result result);
    Progress progressSnapshot() const; // with lock held
    void workerLoop();
    BatchOutcome tagBatch(int start, int count, int pass);
    void postProgress(const Progress& snapshot);
    /** The batches waiting out a rate limit go up (+1) or down (-1); the progress line says so. */
    void countLimitWait(int change);
    void post(std::function<void()> call);
    bool waitMs(int ms);
    void logHeader(int audioAsked, int settled) const;
    void logSummary(const Result& result) const;
    void keepStoredAnswers();
    /** Rows in send order as the caller may store them now: a row answered before the run and
        not answered again in it is the stored row, so a resend never takes an answer away. */
    library::SampleTags deliverable(const library::SampleTags& row, bool answered) const;

    juce::String folder;
    int provider = 0;
    juce::String key;
    juce::String model;
    library::UserVocab vocab;
    library::SampleIndex index;
    bool resendAll = false;
    RowsCallback onParsed, onBatch;
    std::function<void(Progress)> onProgress;
    std::function<void(Result)> onDone;
    AiCancel cancelToken;
    juce::WaitableEvent wake{ true };
    mutable std::mutex lock;
    Progress progress;
    double startMs = 0;

    // The run's own data. The workers share `result.rows` without the lock: each row belongs to
    // one batch, and the vector keeps its size for the whole model phase.
    juce::StringArray paths;
    std::vector<int> sendList;
    juce::String systemPrompt;
    Result result;
    std::vector<char> answeredNow; // by row: the model answered it in this run
    RunState state;
    juce::String errorText;
    int kept = 0;
};
} // namespace corvel::ui
