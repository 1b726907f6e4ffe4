#pragma once
// One language-model call: a system text and a user text go to the chosen provider over HTTPS,
// and the model's text or a message for the musician comes back, with a record the caller bases
// its own retries on. Safe to run on many threads at once.

#include "corvel/ai/Providers.h"

#include <atomic>
#include <vector>

namespace corvel::ui
{
/** The outcome of one call, cleared at its start. */
struct AiCallResult
{
    int status = 0;         // HTTP status of the last request; 0 when no whole answer came
    int retryAfterMs = 0;   // "Retry-After" in whole seconds × 1000; 0 when absent or not a plain number
    double elapsedMs = 0;   // from after the key and model checks to the end, over both requests
    int replyChars = 0;     // characters of the returned text; 0 on failure
    bool cancelled = false; // cancelled through the token
    bool keyRejected = false;
    bool noCredit = false;
    bool timedOut = false; // the last request got no whole answer within the time-out
    bool cutOff = false;   // the model stopped at its output limit: the text came back unfinished
};

/** Whose call it is: what a message says happens next differs between a build and a tagging run. */
enum class ModelCaller
{
    producer, // CREATE's build: its calls are retried by the producer's own policy
    tagger    // ANALYZE's batches: a failed batch is tried once more, then skipped
};

/** The cancel token of a run's calls: cancelling wakes every call in flight that uses it, which
    then ends at once, and every later call with it ends before connecting, until reset. */
class AiCancel
{
public:
    /** A request in flight; `wake` makes its wait return at once. Called under the token's lock. */
    class InFlight
    {
    public:
        virtual void wake() = 0;

    protected:
        virtual ~InFlight() = default;
    };

    void add(InFlight* request);
    void remove(InFlight* request);
    /** Any thread; makes blocked connects and reads return at once. */
    void cancel();
    void reset();

    std::atomic<bool> cancelled{ false };

private:
    juce::CriticalSection lock; // held for list changes and the waking loop only
    std::vector<InFlight*> inFlight;
};

/** The bounds of one request, and whose it is. Tests shorten them. */
struct AiCallLimits
{
    int timeoutMs = 240000;                     // the whole request, from connecting to the answer's last byte
    juce::int64 maxAnswerBytes = 16 << 20;      // head and body; no model reply comes near it
    ModelCaller caller = ModelCaller::producer; // whose next step the failure texts name
};

/** True with the model's text (without a code fence, otherwise exactly as the service sent it) in
    `reply`; false with the musician's message in `error`. A reply that is empty after the fence
    strip is a failure, and so is one the model stopped at its output limit (`cutOff`). Messages
    quote at most one plain sentence of what a service said; the log line keeps its answer. A
    service that refuses the low-thinking field gets the call once more without it. The key, and
    any run of eight or more of its characters, is removed from every error, log line and dump,
    never from the reply. `cancel` may be null. */
bool callModel(AiProvider provider, const juce::String& key, const juce::String& model, const juce::String& system,
               const juce::String& user, juce::String& reply, juce::String& error, AiCallResult& result,
               AiCancel* cancel, const AiCallLimits& limits = {});

/** One POST of the request as JSON; true for a whole 2xx answer. The answer body, decoded as UTF-8
    with U+FFFD for each bad sequence, comes back in any case; error texts quote it unscrubbed
    (callModel scrubs them). Redirects are not followed, so the provider's headers never reach
    another address. An answer that is not whole (cut off, timed out, too large) leaves status 0. */
bool postJson(const AiRequest& request, AiProvider provider, juce::String& answerBody, juce::String& error, int& status,
              int& retryAfterMs, AiCancel* cancel, bool& cancelled, bool& timedOut, const AiCallLimits& limits = {});

/** The first "Retry-After" header (any case) in milliseconds when it is a whole number of seconds; else 0. */
int parseRetryAfter(const juce::StringPairArray& responseHeaders);

/** What the musician can do about a failed answer, or empty; the next step is the caller's. */
juce::String explainHttpError(AiProvider provider, int status, const juce::String& answerBody,
                              ModelCaller caller = ModelCaller::producer);

/** One plain sentence of what a service said in a failed answer (the message of its JSON error,
    or a short plain-text body), at most 200 characters; empty for anything else (HTML, raw JSON). */
juce::String serviceSentence(const juce::String& answerBody);

/** Appends one exchange to the file "CORVEL_AI_DUMP" names (looked up every time), as one whole
    block with CR LF line ends, under a process-wide lock. Does nothing when unset. */
void dumpExchange(const char* label, const juce::String& system, const juce::String& user, const juce::String& reply);

/** The text with the key, and every run of eight or more of its characters, replaced by a marker. */
juce::String scrubKey(const juce::String& text, const juce::String& key);
} // namespace corvel::ui
