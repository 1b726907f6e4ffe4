#include "corvel/ai/AiTagger.h"

#include "corvel/ai/TaggerReply.h"
#include "corvel/ai/TaggerTexts.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/io/Paths.h"
#include "corvel/library/KindFromAudio.h"
#include "corvel/library/NameParser.h"
#include "corvel/library/TagLibrary.h"
#include "corvel/library/Tokens.h"
#include "corvel/library/VocabMatcher.h"
#include "corvel/platform/Platform.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace corvel::ui
{
namespace
{
constexpr int kBatchSize = 60;
constexpr int kMaxWorkers = 16;
constexpr int kRateLimitWaitsPerPass = 4;
constexpr int kLongestRateLimitWaitMs = 60000;
constexpr int kFirstRateLimitWaitMs = 5000;
constexpr int kPauseBetweenPassesMs = 2000;
constexpr int kFailuresToGiveUp = 3;
constexpr int kStopTimeoutMs = 6000;

const juce::String& sep()
{
    static const juce::String text = juce::String::fromUTF8(" · ");
    return text;
}

const juce::String& dash()
{
    static const juce::String text = juce::String::fromUTF8(" — ");
    return text;
}

/** A log entry is one line; error texts and replies may hold several. */
juce::String oneLine(const juce::String& text) { return text.replaceCharacters("\r\n", "  "); }

double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }
} // namespace

AiTagger::AiTagger() : juce::Thread("corvel-ai-tagger") {}

AiTagger::~AiTagger()
{
    // Every wait ends and every open connection closes at the cancel, so the run ends well within
    // the time-out and the thread is never killed.
    cancel();
    stopThread(kStopTimeoutMs);
}

bool AiTagger::start(const juce::String& folderIn, AiSettings& settings, const library::UserVocab& vocabIn,
                     const TagLibrary& library, bool resendAllIn, RowsCallback parsed, RowsCallback batch,
                     std::function<void(Progress)> progressed, std::function<void(Result)> done)
{
    if (isThreadRunning())
        return false;
    folder = folderIn;
    vocab = vocabIn;
    index = library.index();
    resendAll = resendAllIn;

    provider = int(settings.provider);
    settings.ensureKey(settings.provider);
    key = settings.key(settings.provider);
    model = settings.model(Job::tagger);

    onParsed = std::move(parsed);
    onBatch = std::move(batch);
    onProgress = std::move(progressed);
    onDone = std::move(done);

    wake.reset();
    cancelToken.reset();
    result = {};
    answeredNow.clear();
    {
        std::lock_guard<std::mutex> held(lock);
        progress = {};
        startMs = 0;
    }
    return startThread(juce::Thread::Priority::normal);
}

std::vector<library::SampleTags> AiTagger::stopAndTakeAnswers()
{
    cancel();
    std::vector<library::SampleTags> answers;
    if (! stopThread(kStopTimeoutMs))
        return answers; // a killed run's rows are not to be trusted
    for (size_t i = 0; i < answeredNow.size() && i < result.rows.size(); ++i)
        if (answeredNow[i])
            answers.push_back(result.rows[i]);
    return answers;
}

library::SampleTags AiTagger::deliverable(const library::SampleTags& row, bool answered) const
{
    if (! answered)
        if (const library::SampleTags* stored = index.find(row.path); stored != nullptr && stored->askedTwice())
            return *stored;
    return row;
}

void AiTagger::cancel()
{
    signalThreadShouldExit();
    wake.signal(); // stays signalled until the next start, so no later wait sleeps either
    cancelToken.cancel();
}

AiTagger::Progress AiTagger::progressSnapshot() const
{
    Progress p = progress;
    p.elapsedSeconds = startMs > 0 ? (nowMs() - startMs) / 1000.0 : 0.0;
    return p;
}

void AiTagger::post(std::function<void()> call) { juce::MessageManager::callAsync(std::move(call)); }

void AiTagger::postProgress(const Progress& snapshot)
{
    if (onProgress)
        post([callback = onProgress, snapshot] { callback(snapshot); });
}

void AiTagger::countLimitWait(int change)
{
    Progress snapshot;
    {
        std::lock_guard<std::mutex> held(lock);
        progress.waitingOutLimit = std::max(0, progress.waitingOutLimit + change);
        snapshot = progressSnapshot();
    }
    postProgress(snapshot);
}

void AiTagger::deliver(Result r)
{
    post([callback = onDone, r = std::move(r)]() mutable {
        if (callback)
            callback(std::move(r));
    });
}

bool AiTagger::waitMs(int ms)
{
    const int scaled = (int) std::lround(std::max(0.0, ms * pacing.waitScale));
    return wake.wait(scaled);
}

void AiTagger::run()
{
    // A quit during the walk of a large folder, or its parsing, ends the run there: the thread
    // is never left to be killed.
    const auto stopping = [this] { return threadShouldExit(); };
    paths = listAudioFiles(folder, stopping);
    std::vector<library::SampleTags> rows;
    rows.reserve((size_t) paths.size());
    sendList.clear();
    kept = 0;
    const library::VocabMatcher words(vocab); // gathered once for every file of the folder
    for (int i = 0; i < paths.size(); ++i)
    {
        if (stopping())
        {
            Result stopped;
            stopped.cancelled = true;
            deliver(std::move(stopped));
            return;
        }
        const std::string keyForm = library::pathKey(paths[i]);
        const library::SampleTags* found = index.find(keyForm);
        if (found != nullptr && ! resendAll && found->askedTwice())
        {
            rows.push_back(*found);
            ++kept;
            continue;
        }
        library::SampleTags row = library::parseSampleName(keyForm);
        row.applyUserVocab(words, library::tokenizePath(keyForm));
        if (found != nullptr)
            row.takeUserFields(*found);
        rows.push_back(std::move(row));
        sendList.push_back(i);
    }

    // The files whose names leave the kind open are opened on a few threads at once: each is a
    // small read, and a large folder has tens of thousands. Every row is settled by one thread.
    std::vector<int> toSettle;
    for (const int i : sendList)
        if (! rows[(size_t) i].kind.value)
            toSettle.push_back(i);
    std::atomic<size_t> nextFile{ 0 };
    std::atomic<int> audioAskedCount{ 0 }, settledCount{ 0 };
    auto settleFiles = [&] {
        for (size_t k = nextFile++; k < toSettle.size() && ! threadShouldExit(); k = nextFile++)
        {
            library::SampleTags& row = rows[(size_t) toSettle[k]];
            ++audioAskedCount;
            library::settleKindFromAudio(juce::File(paths[toSettle[k]]), row, [this] { return threadShouldExit(); });
            if (row.kind.value)
                ++settledCount;
        }
    };
    constexpr size_t kFilesPerHelper = 2000, kMostHelpers = 3;
    std::vector<std::thread> helpers;
    for (size_t h = 0; h < std::min(kMostHelpers, toSettle.size() / kFilesPerHelper); ++h)
        helpers.emplace_back(settleFiles);
    settleFiles();
    for (std::thread& helper : helpers)
        helper.join();
    const int audioAsked = audioAskedCount, settled = settledCount;

    const bool hasKey = key.trim().isNotEmpty();
    const int queued = (int) sendList.size();
    Progress parsedSnapshot;
    {
        std::lock_guard<std::mutex> held(lock);
        progress.files = paths.size();
        progress.total = hasKey ? queued : 0;
        progress.kept = kept;
        progress.batchesTotal = hasKey ? (queued + kBatchSize - 1) / kBatchSize : 0;
        parsedSnapshot = progressSnapshot();
    }
    if (onParsed)
    {
        // Stored at once by the caller: with a resend, the rows the model answered before keep
        // those answers until their new ones come.
        std::vector<library::SampleTags> copy;
        copy.reserve(rows.size());
        for (const auto& row : rows)
            copy.push_back(deliverable(row, false));
        post([callback = onParsed, copy = std::move(copy), parsedSnapshot] { callback(copy, parsedSnapshot); });
    }
    logHeader(audioAsked, settled);

    if (! hasKey || sendList.empty())
    {
        Result r;
        r.rows = std::move(rows);
        r.keptFromBefore = kept;
        r.usedModel = hasKey;
        deliver(std::move(r));
        return;
    }

    // The workers merge their answers into these very rows, the ones onDone delivers.
    result = {};
    result.usedModel = true;
    result.asked = queued;
    result.keptFromBefore = kept;
    result.rows = std::move(rows);
    answeredNow.assign(result.rows.size(), 0);
    systemPrompt = taggerSystemPrompt(vocab);
    errorText.clear();
    {
        std::lock_guard<std::mutex> held(lock);
        state = {};
        state.total = queued;
        state.batchSize = kBatchSize;
        startMs = nowMs();
    }

    std::vector<std::thread> workers;
    const int workerCount = std::min((queued + kBatchSize - 1) / kBatchSize, kMaxWorkers);
    for (int w = 0; w < workerCount; ++w)
        workers.emplace_back([this] { workerLoop(); });
    for (std::thread& worker : workers)
        worker.join();

    {
        std::lock_guard<std::mutex> held(lock);
        result.batches = state.batchesStarted;
        result.batchesFailed = state.batchesFailed;
        result.retried = state.batchesRetried;
        result.rateLimitWaits = state.rateLimitWaits;
        result.cancelled = state.cancelled || threadShouldExit();
        // Batches a cancel cut short never counted as failures; a cancelled run says only that.
        result.gaveUp = state.gaveUp && ! result.cancelled;
        result.accountRefused = state.refused;
        result.stoppedAt = std::min(state.next, state.total);
        result.seconds = startMs > 0 ? (nowMs() - startMs) / 1000.0 : 0.0;
        if (state.batchesFailed > 0)
            result.lastError = errorText;
    }
    keepStoredAnswers();
    logSummary(result);
    deliver(result); // a copy: the answers stay here for stopAndTakeAnswers until the next start
}

void AiTagger::keepStoredAnswers()
{
    // Resending everything parses every row afresh; a row whose batch then failed or never went
    // would carry its stored answers away when the caller upserts it. It goes back as stored.
    for (const int i : sendList)
    {
        if (answeredNow[(size_t) i])
            continue;
        const library::SampleTags* stored = index.find(result.rows[(size_t) i].path);
        if (stored != nullptr && stored->askedTwice())
            result.rows[(size_t) i] = *stored;
    }
}

void AiTagger::workerLoop()
{
    for (;;)
    {
        int start = 0, count = 0;
        Progress snapshot;
        {
            std::lock_guard<std::mutex> held(lock);
            if (threadShouldExit())
                state.cancelled = true;
            if (state.cancelled || state.gaveUp || state.refused || state.next >= state.total)
                return;
            start = state.next;
            count = std::min(state.total - state.next, state.batchSize);
            state.next += state.batchSize;
            state.batchesStarted += 1;
            state.inFlight += 1;
            progress.inFlight = state.inFlight;
            snapshot = progressSnapshot();
        }
        postProgress(snapshot);

        bool answered = false, answeredOnSecondPass = false, cancelled = false, refused = false;
        int waits = 0;
        for (int pass = 1; pass <= 2; ++pass)
        {
            bool leave = false;
            for (int n = 0;;)
            {
                if (threadShouldExit())
                {
                    cancelled = leave = true;
                    break;
                }
                const BatchOutcome o = tagBatch(start, count, pass);
                if (o.code == BatchOutcome::answered)
                {
                    answered = leave = true;
                    answeredOnSecondPass = pass == 2;
                    break;
                }
                if (o.code == BatchOutcome::refused)
                {
                    refused = leave = true;
                    break;
                }
                if (o.code == BatchOutcome::cancelled)
                {
                    cancelled = leave = true;
                    break;
                }
                if (o.code == BatchOutcome::rateLimited && n < kRateLimitWaitsPerPass)
                {
                    countLimitWait(1);
                    waitMs(o.retryAfterMs >= 1 ? std::min(o.retryAfterMs, kLongestRateLimitWaitMs)
                                               : kFirstRateLimitWaitMs << n);
                    countLimitWait(-1);
                    ++n;
                    ++waits;
                    continue;
                }
                break; // the pass has failed
            }
            if (leave)
                break;
            if (pass == 1)
                waitMs(kPauseBetweenPassesMs);
        }

        {
            std::lock_guard<std::mutex> held(lock);
            state.inFlight -= 1;
            state.rateLimitWaits += waits;
            if (cancelled)
                state.cancelled = true;
            else if (answered)
            {
                state.batchesOk += 1;
                if (answeredOnSecondPass)
                    state.batchesRetried += 1;
                state.failuresInRow = 0;
            }
            else
            {
                state.batchesFailed += 1;
                if (refused)
                    state.refused = true;
                if (++state.failuresInRow >= kFailuresToGiveUp)
                    state.gaveUp = true;
            }
            progress.inFlight = state.inFlight;
            progress.batchesDone = state.batchesOk + state.batchesFailed;
            snapshot = progressSnapshot();
        }
        postProgress(snapshot);
    }
}

AiTagger::BatchOutcome AiTagger::tagBatch(int start, int count, int pass)
{
    std::vector<juce::String> batchPaths;
    std::vector<library::SampleTags> batchRows;
    for (int k = 0; k < count; ++k)
    {
        const int i = sendList[(size_t) (start + k)];
        batchPaths.push_back(paths[i]);
        batchRows.push_back(result.rows[(size_t) i]);
    }
    const juce::String userText = taggerBatchText(batchPaths, batchRows, folder);

    BatchOutcome outcome;
    juce::String reply, error;
    AiCallResult call;
    const juce::String at = "analyze: batch at " + juce::String(start);
    AiCallLimits limits = pacing.call;
    limits.caller = ModelCaller::tagger; // its texts name ANALYZE and the batch's second pass
    if (! callModel(AiProvider(provider), key, model, systemPrompt, userText, reply, error, call, &cancelToken, limits))
    {
        if (call.cancelled)
        {
            outcome.code = BatchOutcome::cancelled;
            return outcome;
        }
        if (! call.keyRejected && ! call.noCredit && call.status == 429)
        {
            {
                std::lock_guard<std::mutex> held(lock);
                errorText = error;
            }
            outcome.code = BatchOutcome::rateLimited;
            outcome.retryAfterMs = call.retryAfterMs;
            diagnostics::log(at + " rate-limited"
                             + (call.retryAfterMs >= 1 ? ", retry after " + juce::String(call.retryAfterMs) + " ms"
                                                       : juce::String()));
            return outcome;
        }
        outcome.code = call.keyRejected || call.noCredit ? BatchOutcome::refused : BatchOutcome::failed;
        {
            std::lock_guard<std::mutex> held(lock);
            errorText = error;
        }
        diagnostics::log(at + " attempt " + juce::String(pass) + " failed" + dash() + oneLine(error.substring(0, 300)));
        return outcome;
    }

    const auto answers = readTaggerReply(reply, count, vocab);
    int answered = 0, corrected = 0;
    std::vector<char> said((size_t) count, 0);
    for (int k = 0; k < count && k < (int) answers.size(); ++k)
    {
        if (! answerSaysAnything(answers[(size_t) k]))
            continue;
        result.rows[(size_t) sendList[(size_t) (start + k)]].applyAnswer(answers[(size_t) k]);
        said[(size_t) k] = 1;
        ++answered;
        corrected += draftFieldsAnswered(answers[(size_t) k]);
    }
    if (answered == 0)
    {
        {
            std::lock_guard<std::mutex> held(lock);
            errorText = juce::String(providerName(AiProvider(provider))) + " answered " + model
                        + " with nothing at all for " + juce::String(count) + " samples" + dash()
                        + "every file came back empty. The samples keep their name-parsed tags; try a smaller "
                          "batch or a different model.";
        }
        diagnostics::log(at + " attempt " + juce::String(pass) + dash() + "the model said nothing for all "
                         + juce::String(count) + ": " + oneLine(reply.substring(0, 200)));
        outcome.code = BatchOutcome::failed;
        return outcome;
    }

    // Rows the model skipped in a batch it mostly answered are not asked again; in a batch it
    // mostly skipped, they go out again next run.
    const bool mostlyAnswered = 2 * answered >= count;
    std::vector<library::SampleTags> batchCopy;
    for (int k = 0; k < count; ++k)
    {
        const size_t i = (size_t) sendList[(size_t) (start + k)];
        if (mostlyAnswered || said[(size_t) k])
            result.rows[i].asked = 2;
        answeredNow[i] = said[(size_t) k];
        batchCopy.push_back(deliverable(result.rows[i], said[(size_t) k]));
    }

    Progress snapshot;
    {
        std::lock_guard<std::mutex> held(lock);
        result.answered += answered;
        progress.answered += answered;
        snapshot = progressSnapshot();
    }
    diagnostics::log(at + " answered " + juce::String(answered) + " of " + juce::String(count) + ", corrected "
                     + juce::String(corrected) + " draft fields");
    if (onBatch)
        post([callback = onBatch, rows = std::move(batchCopy), snapshot] { callback(rows, snapshot); });
    outcome.code = BatchOutcome::answered;
    return outcome;
}

void AiTagger::logHeader(int audioAsked, int settled) const
{
    juce::String line = "analyze: " + juce::String(paths.size()) + " files under " + platform::fileNameOf(folder)
                        + sep() + "name parser done" + sep() + "audio asked for " + juce::String(audioAsked)
                        + ", settled " + juce::String(settled) + sep()
                        + "key: " + (key.trim().isNotEmpty() ? "yes" : "no") + sep() + "model: " + model + sep()
                        + juce::String((int) sendList.size()) + " to send, " + juce::String(kept) + " already answered";
    if (resendAll)
        line << sep() << "resend all";
    diagnostics::log(line);
}

void AiTagger::logSummary(const Result& r) const
{
    juce::String line = "analyze: done" + sep() + juce::String((int) r.rows.size()) + " tagged, "
                        + juce::String(r.answered) + " answered by the model of " + juce::String(r.asked) + " sent, "
                        + juce::String(r.keptFromBefore) + " kept from before" + sep() + juce::String(r.batches)
                        + " batches, " + juce::String(r.batchesFailed) + " failed, " + juce::String(r.retried)
                        + " retried, " + juce::String(r.rateLimitWaits) + " rate-limit waits" + sep()
                        + juce::String(r.seconds, 1) + " s";
    if (r.cancelled)
        line << sep() << "cancelled";
    if (r.gaveUp)
        line << sep() << "gave up";
    if (r.stoppedAt < r.asked)
        line << sep() << "stopped at " << r.stoppedAt;
    if (r.lastError.isNotEmpty())
        line << sep() << "last error: " << oneLine(r.lastError.substring(0, 300));
    diagnostics::log(line);
}
} // namespace corvel::ui
