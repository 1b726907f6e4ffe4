#include "ForeignNames.h"
#include "TaggerFixture.h"

#include "corvel/ai/AiTagger.h"
#include "corvel/io/Paths.h"
#include "corvel/library/TagLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

using namespace corvel;
using namespace corvel::test;
using corvel::ui::AiTagger;

namespace
{
const juce::String kSep = juce::String::fromUTF8(" · ");

/** Everything the callbacks delivered, in order. */
struct Delivered
{
    juce::StringArray events;
    std::vector<std::vector<library::SampleTags>> batches;
    std::vector<AiTagger::Progress> progress;
    std::vector<library::SampleTags> parsed;
    std::optional<AiTagger::Result> done;
    std::atomic<int> batchesDone{ 0 };
};

class Tagger : public TaggerFixture
{
protected:
    bool start(const juce::File& folder, bool resendAll = false)
    {
        return tagger.start(
            folder.getFullPathName(), settings, library.vocab, library, resendAll,
            [this](std::vector<library::SampleTags> rows, AiTagger::Progress) {
                got.events.add("parsed");
                got.parsed = std::move(rows);
            },
            [this](std::vector<library::SampleTags> rows, AiTagger::Progress) {
                got.events.add("batch");
                got.batches.push_back(std::move(rows));
            },
            [this](AiTagger::Progress p) {
                got.events.add("progress");
                got.progress.push_back(p);
                got.batchesDone = p.batchesDone;
            },
            [this](AiTagger::Result r) {
                got.events.add("done");
                got.done = std::move(r);
            });
    }

    /** Runs the tagger over the folder and returns its Result. */
    const AiTagger::Result& run(const juce::File& folder, bool resendAll = false)
    {
        EXPECT_TRUE(start(folder, resendAll));
        EXPECT_TRUE(pumpUntil([this] { return finished(); }, 60000));
        if (! got.done)
            got.done.emplace();
        return *got.done;
    }

    /** The Result is in and the thread has ended, so the tagger can start again. */
    bool finished() const { return got.done.has_value() && ! tagger.isThreadRunning(); }

    juce::String model() const { return settings.model(ui::Job::tagger); }

    ui::TagLibrary library{ dir.appData() };
    Delivered got;
    AiTagger tagger;
};

/** Holds each request until `n` have arrived (or the tests' patience ran out), so they overlap
    for sure. */
class Barrier
{
public:
    explicit Barrier(int n) : needed(n) {}
    void arrive()
    {
        std::unique_lock<std::mutex> held(lock);
        if (++arrived >= needed)
            ready.notify_all();
        ready.wait_for(held, std::chrono::milliseconds(kPatienceMs), [this] { return arrived >= needed; });
    }

private:
    const int needed;
    int arrived = 0;
    std::mutex lock;
    std::condition_variable ready;
};
} // namespace

TEST_F(Tagger, SixtyOneFilesGoOutAsTwoBatchesOnTwoWorkersAndTheDoneRowsCarryTheAnswers)
{
    auto barrier = std::make_shared<Barrier>(2);
    serve([barrier](const RecordedRequest&, int) {
        barrier->arrive();
        return genreAnswers(60);
    });
    const juce::File folder = wavFolder("Pack61", 61);
    ASSERT_TRUE(start(folder));
    EXPECT_FALSE(start(folder)) << "a second start must leave the running analysis alone";
    ASSERT_TRUE(pumpUntil([this] { return got.done.has_value(); }));
    const auto& r = *got.done;

    EXPECT_EQ(server->requests().size(), 2u);
    EXPECT_EQ(server->mostAtOnce(), 2);
    const auto count
        = [this](const char* event) { return std::count(got.events.begin(), got.events.end(), juce::String(event)); };
    EXPECT_EQ(got.events[0], "parsed");
    EXPECT_EQ(count("parsed"), 1);
    EXPECT_EQ(got.events[got.events.size() - 1], "done");
    EXPECT_EQ(count("done"), 1);
    EXPECT_EQ(count("progress"), 4) << "at the start and the end of each batch";
    ASSERT_EQ(got.batches.size(), 2u);
    EXPECT_EQ(got.batches[0].size() + got.batches[1].size(), 61u);
    EXPECT_EQ(std::min(got.batches[0].size(), got.batches[1].size()), 1u);
    EXPECT_EQ(got.parsed.size(), 61u);
    ASSERT_FALSE(got.progress.empty());
    EXPECT_EQ(got.progress.back().batchesDone, 2);
    EXPECT_EQ(got.progress.back().batchesTotal, 2);
    EXPECT_EQ(got.progress.back().answered, 61);

    ASSERT_EQ(r.rows.size(), 61u);
    EXPECT_EQ(r.answered, 61);
    EXPECT_EQ(r.asked, 61);
    EXPECT_EQ(r.batches, 2);
    EXPECT_FALSE(r.cancelled || r.gaveUp || r.accountRefused);
    // The receiver upserts the rows of every batch and then the final rows: the final ones must
    // not take the answers back.
    for (const auto& batch : got.batches)
        library.upsert(batch);
    library.upsert(r.rows);
    for (const auto& row : library.index().rows)
    {
        EXPECT_EQ(row.genre.value.value_or(""), "house") << row.path;
        EXPECT_EQ(row.asked, 2) << row.path;
    }

    const juce::String header = "analyze: 61 files under Pack61" + kSep + "name parser done" + kSep
                                + "audio asked for 61, settled 61" + kSep + "key: yes" + kSep + "model: " + model()
                                + kSep + "61 to send, 0 already answered";
    EXPECT_EQ(logLines("analyze: 61 files"), juce::StringArray(header));
    const auto summary = logLines("analyze: done");
    ASSERT_EQ(summary.size(), 1);
    const juce::String expected = "analyze: done" + kSep
                                  + "61 tagged, 61 answered by the model of 61 sent, 0 kept "
                                    "from before"
                                  + kSep + "2 batches, 0 failed, 0 retried, 0 rate-limit waits" + kSep;
    EXPECT_TRUE(summary[0].startsWith(expected)) << summary[0];
    EXPECT_TRUE(summary[0].fromFirstOccurrenceOf(expected, false, false).matchesWildcard("*.? s", false)) << summary[0];
    EXPECT_EQ(logLines("analyze: batch at 0 answered 60 of 60, corrected 0 draft fields").size(), 1);
    EXPECT_EQ(logLines("analyze: batch at 60 answered 1 of 1, corrected 0 draft fields").size(), 1);
}

TEST_F(Tagger, TwoThousandRowsGiveThirtyFourBatchesAndNeverMoreThanSixteenAtOnce)
{
    auto barrier = std::make_shared<Barrier>(16);
    serve([barrier](const RecordedRequest&, int i) {
        if (i < 16)
            barrier->arrive();
        return genreAnswers(60);
    });
    const auto& r = run(wavFolder("Pack2000", 2000));
    EXPECT_EQ(server->requests().size(), 34u);
    EXPECT_EQ(server->mostAtOnce(), 16);
    EXPECT_EQ(r.batches, 34);
    EXPECT_EQ(r.answered, 2000);
    EXPECT_EQ(got.batches.size(), 34u);
}

TEST_F(Tagger, RetriesAndRateLimitWaitsFollowTheTable)
{
    constexpr double kScale = 0.01; // 5 s waits become 50 ms
    const juce::StringArray longWait{ "Retry-After: 3600" };
    struct Case
    {
        const char* what;
        std::vector<ScriptedReply> replies; // in turn, the last one again
        size_t requests;
        std::vector<double> leastGapsMs; // before each request after the first
        bool answered;
        int waits, retried, failed;
    };
    // clang-format off
    const Case cases[] = {
        { "429s without Retry-After", { status(429) }, 10, { 50, 100, 200, 400, 20, 50, 100, 200, 400 }, false, 8, 0, 1 },
        { "a long Retry-After is capped at a minute", { status(429, "{}", longWait), status(429, "{}", longWait),
                                                        genreAnswers(1) },
          3, { 600, 600 }, true, 2, 0, 0 },
        { "a failed first pass, then a good second", { status(500), genreAnswers(1) }, 2, { 20 }, true, 0, 1, 0 },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        got.done.reset();
        got.batches.clear();
        auto times = std::make_shared<std::vector<double>>();
        auto timesLock = std::make_shared<std::mutex>();
        serve([&c, times, timesLock](const RecordedRequest&, int i) {
            std::lock_guard<std::mutex> held(*timesLock);
            times->push_back(juce::Time::getMillisecondCounterHiRes());
            return c.replies[(size_t) std::min(i, (int) c.replies.size() - 1)];
        });
        tagger.pacing.waitScale = kScale;
        const auto& r = run(wavFolder("Pack1", 1));
        EXPECT_EQ(server->requests().size(), c.requests);
        EXPECT_EQ(r.answered, c.answered ? 1 : 0);
        EXPECT_EQ(r.rateLimitWaits, c.waits);
        EXPECT_EQ(r.retried, c.retried);
        EXPECT_EQ(r.batchesFailed, c.failed);
        EXPECT_FALSE(r.gaveUp);
        std::lock_guard<std::mutex> held(*timesLock);
        ASSERT_EQ(times->size(), c.requests);
        for (size_t k = 0; k < c.leastGapsMs.size(); ++k)
        {
            // A busy machine only makes the waits longer; an uncapped Retry-After would have
            // waited 36 s even scaled.
            EXPECT_GE((*times)[k + 1] - (*times)[k], c.leastGapsMs[k] - 1) << "gap " << k;
            EXPECT_LT((*times)[k + 1] - (*times)[k], 36000.0) << "gap " << k;
        }
    }
    EXPECT_EQ(logLines("analyze: batch at 0 rate-limited, retry after 3600000 ms").size(), 2);
}

TEST_F(Tagger, ItsTextsSayWhatTheRunDoesNext)
{
    tagger.pacing.waitScale = 0.01;
    // While a batch waits out a rate limit, the progress says so; once it is answered, no more.
    serve([](const RecordedRequest&, int i) {
        return i < 2 ? status(429, "{}", { "Retry-After: 20" }) : genreAnswers(1);
    });
    const auto& answered = run(wavFolder("Pack1", 1));
    EXPECT_EQ(answered.answered, 1);
    const auto waiting = std::count_if(got.progress.begin(), got.progress.end(),
                                       [](const AiTagger::Progress& p) { return p.waitingOutLimit == 1; });
    EXPECT_EQ(waiting, 2) << "one progress report per wait";
    EXPECT_EQ(got.progress.back().waitingOutLimit, 0);

    // A batch the limit never lets through: its text sends the musician to ANALYZE, not CREATE.
    got.done.reset();
    got.progress.clear();
    serve([](const RecordedRequest&, int) { return status(429); });
    const auto& limited = run(wavFolder("Pack1", 1));
    EXPECT_EQ(limited.batchesFailed, 1);
    EXPECT_TRUE(limited.lastError.contains("Press ANALYZE")) << limited.lastError;
    EXPECT_FALSE(limited.lastError.contains("CREATE")) << limited.lastError;

    // A time-out: "tried once more and then skipped" is what happens.
    got.done.reset();
    got.progress.clear();
    tagger.pacing.call.timeoutMs = 800;
    serve([](const RecordedRequest&, int) {
        ScriptedReply silent;
        silent.silent = true;
        return silent;
    });
    const auto& timedOut = run(wavFolder("Pack1", 1));
    EXPECT_EQ(server->requests().size(), 2u);
    EXPECT_EQ(timedOut.batchesFailed, 1);
    EXPECT_TRUE(timedOut.lastError.endsWith("The batch is tried once more and then skipped.")) << timedOut.lastError;
}

TEST_F(Tagger, ThreeFailedBatchesInARowGiveUpAndAnAnsweredOneBetweenResetsTheCount)
{
    // Each batch is answered only once the batches before it have ended, so "in a row" is the
    // batches' own order.
    struct Case
    {
        const char* pattern; // F fails both passes, O is answered
        bool gaveUp;
        int failed;
    };
    const Case cases[] = { { "FFOFF", false, 4 }, { "OFFFO", true, 3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        got.done.reset();
        got.batchesDone = 0;
        const std::string pattern = c.pattern;
        auto* done = &got.batchesDone;
        serve([pattern, done](const RecordedRequest& request, int) {
            const int b = batchOf(request);
            waitUntil([&] { return done->load() >= b; });
            return pattern[(size_t) b] == 'O' ? genreAnswers(60) : status(500);
        });
        tagger.pacing.waitScale = 0.01;
        const auto& r = run(wavFolder("Pack300", 300));
        EXPECT_EQ(r.gaveUp, c.gaveUp);
        EXPECT_EQ(r.batchesFailed, c.failed);
        if (! c.gaveUp)
        {
            EXPECT_EQ(r.batches, 5);
        }
        EXPECT_EQ(logLines("analyze: done").joinIntoString("\n").contains("gave up"), c.gaveUp);
        diagnostics::logFile().deleteFile();
    }
}

TEST_F(Tagger, ARefusedKeyOrNoCreditEndsTheRunWithoutRetrying)
{
    struct Case
    {
        const char* what;
        ScriptedReply reply;
    };
    // clang-format off
    const Case cases[] = {
        { "key refused", status(401, R"({"error":{"message":"Incorrect API key provided"}})") },
        { "no credit", status(429, R"({"error":{"code":"insufficient_quota","message":"You exceeded your quota"}})") },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        got.done.reset();
        auto barrier = std::make_shared<Barrier>(16);
        serve([barrier, reply = c.reply](const RecordedRequest&, int i) {
            if (i < 16)
                barrier->arrive();
            return reply;
        });
        tagger.pacing.waitScale = 0.01;
        const auto& r = run(wavFolder("Pack1020", 1020));
        EXPECT_EQ(server->requests().size(), 16u) << "no retry, and no 17th batch";
        EXPECT_TRUE(r.accountRefused);
        EXPECT_EQ(r.batches, 16);
        EXPECT_EQ(r.batchesFailed, 16);
        EXPECT_EQ(r.rateLimitWaits, 0);
        EXPECT_EQ(r.stoppedAt, 960);
        EXPECT_FALSE(r.lastError.isEmpty());
    }
}

TEST_F(Tagger, ACancelEndsWaitsAndCallsAtOnceAndCountsNoBatchAsFailed)
{
    struct Case
    {
        const char* what;
        const char* folder;
        int files;
        std::function<ScriptedReply(int)> reply;
        double waitScale;
        std::function<bool(const FakeModelServer&)> cancelWhen;
        int stoppedAt;
        int callsHungUp; // the calls in flight at the cancel
    };
    ScriptedReply silent;
    silent.silent = true;
    // clang-format off
    const Case cases[] = {
        // 10 times longer waits: the first rate-limit wait is 50 s.
        { "during a rate-limit wait", "Pack1", 1, [](int) { return status(429); }, 10.0,
          [](const FakeModelServer&) { return logLines("analyze: batch at 0 rate-limited").size() > 0; }, 1, 0 },
        { "during the second pass's call", "Pack1", 1, [silent](int i) { return i == 0 ? status(500) : silent; }, 0.01,
          [](const FakeModelServer& s) { return s.requests().size() >= 2; }, 1, 1 },
        { "with sixteen calls in flight and a batch left", "Pack1020", 1020, [silent](int) { return silent; }, 10.0,
          [](const FakeModelServer& s) { return s.requests().size() >= 16; }, 960, 16 },
    };
    // clang-format on
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        got.done.reset();
        diagnostics::logFile().deleteFile();
        serve([reply = c.reply](const RecordedRequest&, int i) { return reply(i); });
        tagger.pacing.waitScale = c.waitScale;
        ASSERT_TRUE(start(wavFolder(c.folder, c.files)));
        ASSERT_TRUE(pumpUntil([&] { return c.cancelWhen(*server); }));
        tagger.cancel();
        // Neither the 50 s wait nor a call that never answers is waited out.
        ASSERT_TRUE(pumpUntil([this] { return finished(); }));
        EXPECT_TRUE(waitUntil([&] { return server->hangUps() == c.callsHungUp; }))
            << server->hangUps() << " of the calls in flight hung up";
        const auto& r = *got.done;
        EXPECT_TRUE(r.cancelled);
        EXPECT_FALSE(r.gaveUp);
        EXPECT_EQ(r.batchesFailed, 0);
        EXPECT_EQ(r.stoppedAt, c.stoppedAt);
        const auto summary = logLines("analyze: done").joinIntoString("\n");
        EXPECT_TRUE(summary.contains(kSep + "cancelled")) << summary;
        EXPECT_FALSE(summary.contains("gave up")) << summary;
        EXPECT_EQ(summary.contains("stopped at"), c.stoppedAt < c.files) << summary;
    }
}

TEST_F(Tagger, ABatchCountsAsAnsweredWhenAtLeastHalfOfItsRowsWere)
{
    struct Case
    {
        int answered, rowsMarked, failed;
    };
    for (const Case c : { Case{ 30, 60, 0 }, Case{ 29, 29, 0 }, Case{ 0, 0, 1 } })
    {
        SCOPED_TRACE(c.answered);
        got.done.reset();
        serve([c](const RecordedRequest&, int) { return c.answered > 0 ? genreAnswers(c.answered) : modelText("[]"); });
        tagger.pacing.waitScale = 0.01;
        const auto& r = run(wavFolder("Pack60", 60));
        EXPECT_EQ(r.answered, c.answered);
        EXPECT_EQ(r.batchesFailed, c.failed);
        int marked = 0;
        for (const auto& row : r.rows)
            marked += row.asked == 2 ? 1 : 0;
        EXPECT_EQ(marked, c.rowsMarked);
        if (c.failed > 0)
        {
            EXPECT_TRUE(r.lastError.contains("with nothing at all for 60 samples")) << r.lastError;
        }
    }
}

TEST_F(Tagger, AnsweredRowsAreKeptAndAResendThatFailsLosesNeitherAnswersNorTheMusiciansFields)
{
    const juce::File folder = wavFolder("Pack2", 2);
    const auto key0 = library::pathKey(folder.getChildFile("f0000.wav").getFullPathName());
    const auto key1 = library::pathKey(folder.getChildFile("f0001.wav").getFullPathName());
    library::SampleTags answeredRow;
    answeredRow.path = key0;
    answeredRow.genre = library::tagField<std::string>("techno", 0.8f, library::TagSource::ai);
    answeredRow.asked = 2;
    library::SampleTags ownRow;
    ownRow.path = key1;
    ownRow.bpm = library::tagField<int32_t>(99, 1.0f, library::TagSource::user);
    library.upsert({ answeredRow, ownRow });

    serve([](const RecordedRequest&, int) { return genreAnswers(1); });
    const auto first = run(folder);
    EXPECT_EQ(first.asked, 1);
    EXPECT_EQ(first.keptFromBefore, 1);
    ASSERT_EQ(first.rows.size(), 2u);
    EXPECT_EQ(first.rows[0], answeredRow);
    EXPECT_EQ(first.rows[1].bpm, ownRow.bpm);
    EXPECT_EQ(first.rows[1].genre.value.value_or(""), "house");

    got.done.reset();
    serve([](const RecordedRequest&, int) { return status(500); });
    tagger.pacing.waitScale = 0.01;
    const auto& again = run(folder, true);
    EXPECT_EQ(again.asked, 2);
    EXPECT_EQ(again.batchesFailed, 1);
    ASSERT_EQ(again.rows.size(), 2u);
    EXPECT_EQ(again.rows[0], answeredRow);
    EXPECT_EQ(again.rows[1].bpm, ownRow.bpm);
    EXPECT_EQ(logLines("analyze: 2 files").joinIntoString("\n").contains(kSep + "resend all"), true);
}

TEST_F(Tagger, AResendHandsBackEveryStoredAnswerUntilThatRowsNewAnswerArrives)
{
    const juce::File folder = wavFolder("Pack2", 2);
    std::vector<library::SampleTags> before;
    for (const char* name : { "f0000.wav", "f0001.wav" })
    {
        library::SampleTags row;
        row.path = library::pathKey(folder.getChildFile(name).getFullPathName());
        row.genre = library::tagField<std::string>("techno", 0.8f, library::TagSource::ai);
        row.style = library::tagField<std::string>("dark", 0.8f, library::TagSource::ai);
        row.asked = 2;
        before.push_back(row);
    }
    library.upsert(before);

    // The model answers the first file only: the batch counts as answered, the second row has no new word.
    serve([](const RecordedRequest&, int) { return genreAnswers(1); });
    const auto& r = run(folder, true);
    EXPECT_EQ(r.asked, 2);
    ASSERT_EQ(got.parsed.size(), 2u);
    EXPECT_EQ(got.parsed[0], before[0]) << "the parsed rows go out as stored while their answers are due";
    EXPECT_EQ(got.parsed[1], before[1]);
    ASSERT_EQ(got.batches.size(), 1u);
    ASSERT_EQ(got.batches[0].size(), 2u);
    EXPECT_EQ(got.batches[0][0].genre.value.value_or(""), "house");
    EXPECT_EQ(got.batches[0][1], before[1]);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0].genre.value.value_or(""), "house");
    EXPECT_EQ(r.rows[1], before[1]);
}

TEST_F(Tagger, WithoutAKeyTheNameParserAloneTagsAndNoSummaryIsLogged)
{
    settings.keys[0] = {};
    const auto& r = run(wavFolder("Pack61", 61));
    EXPECT_FALSE(r.usedModel);
    EXPECT_EQ(r.rows.size(), 61u);
    EXPECT_EQ(r.asked, 0);
    EXPECT_EQ(got.events, juce::StringArray({ "parsed", "done" }));
    EXPECT_TRUE(logLines("analyze: 61 files").joinIntoString("").contains("key: no"));
    EXPECT_TRUE(logLines("analyze: done").isEmpty());
}

TEST_F(Tagger, AFolderHoldingNamesThatAreNotUtf8IsAnalysedWithoutThem)
{
    // Names another program wrote in Latin-1: JUCE's folder iterator wrote past the end of the
    // heap on them (its unsized conversion sizes "\xe0 ..." as ending at the \xe0, then copies
    // every byte), so the walk crashed or corrupted the heap for good.
    settings.keys[0] = {};
    const juce::File pack = makeTempFolder("corvel-latin1");
    ASSERT_TRUE(writeSineWav(pack.getChildFile("Kick.wav"), 48000.0, 1, 4800));
    const std::string root = pack.getFullPathName().toStdString();
    const std::string folder = root
                               + "/\xe0 danser toute la nuit, les sons de la soir\xe9"
                                 "e, volume un";
    ForeignNames foreign;
    foreign.removeAtEnd(root);
    ASSERT_TRUE(foreign.folder(folder));
    ASSERT_TRUE(foreign.file(folder + "/Snare.wav"));
    ASSERT_TRUE(foreign.file(root + "/Caf\xe9 Loop.wav"));

    const auto& r = run(pack);
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0].path, library::pathKey(pack.getChildFile("Kick.wav").getFullPathName()));
    EXPECT_EQ(logLines("analyze: 2 names under " + pack.getFullPathName() + " left out: not valid UTF-8").size(), 1)
        << diagnostics::readAll();
}
