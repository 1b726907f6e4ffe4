// A whole build on the producer's thread and pool against a fake model, with the message loop
// pumped: what is posted, in which order, what each writer is shown, and how a build ends when
// it fails, is refused, is cancelled or loses its producer.
#include "corvel/ai/AiProducer.h"
#include "corvel/library/PartTexts.h"

#include "FakeModelServer.h"
#include "JuceLog.h"
#include "TempAppData.h"
#include "WaitUntil.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <condition_variable>

using namespace corvel;
using namespace corvel::ui;

namespace
{
// Kick and hi-hat (drums), bass (the hero), chords: the bass writer goes first, alone.
const char* const kPlan = R"({"tempo": 120, "root": "A", "scale": "minor", "hero": 1,
  "slots": [{"slot": 0, "instrument": "kick"}, {"slot": 1, "instrument": "bass", "intent": "a rolling line"},
            {"slot": 2, "instrument": "chords"}, {"slot": 3, "instrument": "hihat"}]})";

juce::String writerReply(const juce::String& label)
{
    if (label.endsWith("wave 3"))
        return R"({"sections": [{"type": "verse", "slots": [{"slot": 0, "grid": "x.x.x.x.x.x.x.x."},
                                                            {"slot": 1, "grid": "0 . 7 . 0 . 7 . 0 . 7 . 0 . 7 ."}]}]})";
    if (label.endsWith(" fills"))
        return R"({"fills": [{"name": "roll", "slots": [{"slot": 0, "grid": "x.x.x.x.xxxxXXXX"}]}]})";
    if (label.endsWith(" transitions"))
        return R"({"transitions": [{"section": "verse", "name": "lift", "slots": [{"slot": 0, "grid": "x...x...x...x.xx"}]}]})";
    if (label.startsWith("writer:bass"))
        return R"({"slots": [{"slot": 1, "bars": 1, "grid": "0 - - - 7 . . . 3 . . . 0 . . ."}]})";
    if (label.startsWith("writer:drums"))
        return R"({"slots": [{"slot": 0, "grid": "x...x...x...x..."}, {"slot": 3, "grid": "..x...x...x...x."}]})";
    return R"({"slots": [{"slot": 2, "bars": 1, "grid": "0:m7 - - - - - - - 8:M7 - - - - - - -"}]})";
}

/** Blocks calls with a chosen label prefix until released. */
class Gate
{
public:
    void hold()
    {
        std::unique_lock<std::mutex> l(lock);
        ++waiting;
        changed.notify_all();
        changed.wait(l, [&] { return released; });
    }
    void waitUntilHeld(int count)
    {
        std::unique_lock<std::mutex> l(lock);
        ASSERT_TRUE(changed.wait_for(l, std::chrono::milliseconds(corvel::test::kPatienceMs),
                                     [&] { return waiting >= count; }));
    }
    void release()
    {
        const std::lock_guard<std::mutex> l(lock);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    int waiting = 0;
    bool released = false;
};

struct Call
{
    juce::String label, user;
};

class ProducerBuild : public ::testing::Test
{
protected:
    ProducerBuild()
    {
        producer.fakeModel = [this](const juce::String& label, const juce::String&, const juce::String& user,
                                    juce::String& reply, juce::String& error) {
            juce::String hold, failure, answer;
            {
                const std::lock_guard<std::mutex> l(callsLock);
                calls.push_back({ label, user });
                hold = holdPrefix;
                failure = producerError;
                answer = producerReply;
            }
            if (hold.isNotEmpty() && label.startsWith(hold))
                gate.hold();
            if (label == "producer")
            {
                if (failure.isNotEmpty())
                {
                    error = failure;
                    return false;
                }
                reply = answer;
                return true;
            }
            reply = writerReply(label);
            return true;
        };
    }

    AiProducer::Callbacks record(int build = 1)
    {
        AiProducer::Callbacks c;
        const juce::String tag = build == 1 ? "" : juce::String(build) + ":";
        c.plan = [this, tag](const AiProducer::Sheet& sheet) { events.add(tag + "plan " + juce::String(sheet.hero)); };
        c.section = [this, tag](const AiProducer::SectionResult& r) {
            events.add(tag + "section " + juce::String(AiProducer::roleName(r.role)) + " " + juce::String(r.wave));
            results.push_back(r);
        };
        c.song = [this, tag](const AiProducer::SongResult& r) {
            events.add(tag + "song " + juce::String(AiProducer::roleName(r.role))
                       + (r.error.isEmpty() ? "" : " " + r.error));
        };
        c.fills = [this, tag](const AiProducer::FillsResult& r) {
            events.add(tag + "fills " + juce::String(int(r.fills.size()))
                       + (r.fromProducer ? " from the producer" : ""));
        };
        c.transitions = [this, tag](const AiProducer::TransResult& r) {
            events.add(tag + "transitions " + juce::String(int(r.transitions.size())));
        };
        c.failed = [this, tag](juce::String text) { events.add(tag + "failed " + text); };
        c.done = [this, tag] {
            events.add(tag + "done");
            busyAtDone.push_back(producer.isBusy());
        };
        return c;
    }

    /** The musician lets the producer pick the tempo and the key, so the plan's own stand. */
    bool begin(AiProducer::Callbacks c, bool song = false)
    {
        AiProducer::Inputs inputs;
        inputs.request.create.keepBpm = inputs.request.create.keepKey = false;
        inputs.request.create.song = song;
        inputs.request.create.sections = { false, true, false, true, false, false }; // verse and chorus
        return producer.begin(std::move(inputs), std::move(c));
    }

    /** Pumps the message loop until the event count reaches `count` (bounded). */
    void pumpUntil(int count)
    {
        corvel::test::pumpUntil([&] { return events.size() >= count; });
    }

    /** Pumps a little longer so that anything posted late would show. */
    void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil(100); }

    void setScript(const juce::String& hold, const juce::String& failure, const juce::String& answer = kPlan)
    {
        const std::lock_guard<std::mutex> l(callsLock);
        holdPrefix = hold;
        producerError = failure;
        producerReply = answer;
    }

    std::vector<Call> callsSoFar()
    {
        const std::lock_guard<std::mutex> l(callsLock);
        return calls;
    }

    juce::String producerReply = kPlan;
    juce::String producerError;
    juce::String holdPrefix;
    Gate gate;
    std::mutex callsLock;
    std::vector<Call> calls;
    juce::StringArray events;
    std::vector<AiProducer::SectionResult> results;
    std::vector<bool> busyAtDone;
    AiProducer producer; // last: it goes first, before what its calls use
};
} // namespace

TEST_F(ProducerBuild, PlanThenTheHeroWaveThenTheRestThenDone)
{
    ASSERT_TRUE(begin(record()));
    pumpUntil(5);
    settle();

    ASSERT_EQ(events.size(), 5) << events.joinIntoString(" | ");
    EXPECT_EQ(events[0], "plan 1");
    EXPECT_EQ(events[1], "section bass 1");
    const juce::StringArray waveTwo(events[2], events[3]);
    EXPECT_TRUE(waveTwo.contains("section drums 2") && waveTwo.contains("section chords 2"))
        << events.joinIntoString(" | ");
    EXPECT_EQ(events[4], "done");
    EXPECT_EQ(busyAtDone, std::vector<bool>{ false });

    const std::vector<Call> seen = callsSoFar();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].label, "producer");
    EXPECT_EQ(seen[1].label, "writer:bass wave 1");
    const juce::StringArray laterLabels(seen[2].label, seen[3].label);
    EXPECT_TRUE(laterLabels.contains("writer:drums wave 2") && laterLabels.contains("writer:chords wave 2"));

    const auto& bass = results[0];
    ASSERT_FALSE(bass.parts[1].notes.empty());
    EXPECT_TRUE(bass.error.isEmpty());
    EXPECT_EQ(bass.strips, (library::StripFlags{ false, true, false, false, false, false, false, false }));
    const juce::String heroLine
        = "slot 1: bass (the hero, 1 bar): " + juce::String(library::formatNoteList(bass.parts[1].notes, 1, 9)) + "\n";
    EXPECT_FALSE(seen[1].user.contains("ALREADY WRITTEN")) << "wave 1 is shown no parts";
    EXPECT_TRUE(seen[1].user.contains("THE HERO: this part carries the vibe"));
    for (size_t i : { size_t(2), size_t(3) })
    {
        SCOPED_TRACE(seen[i].label);
        EXPECT_TRUE(seen[i].user.contains(juce::String::fromUTF8("\nALREADY WRITTEN — THE HERO PARTS.")));
        EXPECT_TRUE(seen[i].user.contains(heroLine)) << seen[i].user;
    }
}

TEST_F(ProducerBuild, ASongBuildRunsTheSongCallsAfterTheWritersAndEndsWithDone)
{
    setScript("", "", juce::String(kPlan).replace(R"("hero": 1,)", R"("hero": 1, "song": {"anchor": "chorus",
        "sections": [{"type": "verse", "bars": 8, "plays": [0, 1, 2]}, {"type": "chorus", "bars": 8, "plays": [0, 1, 2, 3]}],
        "order": ["verse", "chorus", "verse"], "fill_band": [0]},)"));
    ASSERT_TRUE(begin(record(), true));
    pumpUntil(10);
    settle();
    ASSERT_EQ(events.size(), 10) << events.joinIntoString(" | ");
    EXPECT_EQ(events[0], "plan 1");
    EXPECT_EQ(events[1], "section bass 1");
    juce::StringArray songWave;
    for (int i = 4; i < 9; ++i)
        songWave.add(events[i]);
    songWave.sort(false);
    EXPECT_EQ(songWave,
              juce::StringArray("fills 1 from the producer", "song bass", "song chords", "song drums", "transitions 1"))
        << events.joinIntoString(" | ");
    EXPECT_EQ(events[9], "done");
    EXPECT_EQ(busyAtDone, std::vector<bool>{ false });

    juce::StringArray labels;
    for (const Call& call : callsSoFar())
        labels.add(call.label);
    for (const char* label : { "writer:drums wave 3", "writer:bass wave 3", "writer:chords wave 3",
                               "writer:drums fills", "writer:drums transitions" })
        EXPECT_TRUE(labels.contains(label)) << label;
    EXPECT_EQ(labels.size(), 4 + 5);
}

TEST_F(ProducerBuild, AFailedOrUnreadableProducerCallPostsFailedThenDone)
{
    struct Case
    {
        const char* what;
        juce::String error, reply, shown;
    };
    const Case cases[] = {
        { "the call failed", "OpenAI: could not connect after 12 ms.", kPlan,
          "OpenAI: could not connect after 12 ms." },
        { "the answer plans nothing", "", R"({"genre": "house", "slots": []})",
          "OpenAI: a reply came back in a shape this build could not read." },
        { "the answer is no object", "", "sorry", "OpenAI: a reply came back in a shape this build could not read." },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        events.clear();
        busyAtDone.clear();
        setScript("", c.error, c.reply);
        ASSERT_TRUE(begin(record()));
        pumpUntil(2);
        settle();
        EXPECT_EQ(events, juce::StringArray("failed " + c.shown, "done"));
        EXPECT_EQ(busyAtDone, std::vector<bool>{ false });
    }
}

TEST_F(ProducerBuild, ASecondStartWhileBusyIsRefusedAndAStartRightAfterAFailureRuns)
{
    setScript("producer", "OpenAI: could not connect after 12 ms.");
    AiProducer::Callbacks first = record(1);
    bool restarted = false;
    first.done = [&] {
        events.add("done");
        // Right away, while the failed build's thread may still be returning.
        setScript("", "");
        restarted = begin(record(3));
    };
    ASSERT_TRUE(begin(first));
    gate.waitUntilHeld(1);
    EXPECT_FALSE(begin(record(2))) << "a build is already going";
    EXPECT_TRUE(producer.isBusy());

    gate.release();
    pumpUntil(2 + 5);
    settle();
    EXPECT_TRUE(restarted);
    ASSERT_EQ(events.size(), 7) << events.joinIntoString(" | ");
    EXPECT_EQ(events[0], "failed OpenAI: could not connect after 12 ms.");
    EXPECT_EQ(events[1], "done");
    EXPECT_EQ(events[2], "3:plan 1");
    EXPECT_EQ(events[6], "3:done");
    EXPECT_FALSE(events.joinIntoString(" ").contains("2:")) << "the refused build's callbacks were dropped";
}

TEST_F(ProducerBuild, CancelDuringWaveOnePostsNoMoreResultsAndDoneOnce)
{
    setScript("writer:", "");
    ASSERT_TRUE(begin(record()));
    gate.waitUntilHeld(1);
    producer.cancel();
    gate.release();
    pumpUntil(2);
    settle();
    EXPECT_EQ(events, juce::StringArray("plan 1", "done"));
    EXPECT_EQ(busyAtDone, std::vector<bool>{ false });
    for (const Call& call : callsSoFar())
        EXPECT_FALSE(call.label.endsWith("wave 2")) << call.label;
}

TEST_F(ProducerBuild, CancelDuringTheProducerCallStillEndsTheBuild)
{
    setScript("producer", "");
    ASSERT_TRUE(begin(record()));
    gate.waitUntilHeld(1);
    producer.cancel();
    gate.release();
    pumpUntil(1);
    settle();
    EXPECT_EQ(events, juce::StringArray("done")) << "the build button must not stay busy";
    EXPECT_FALSE(producer.isBusy());
}

TEST(ProducerTeardown, DestroyingTheProducerDuringAWebCallClosesTheCallAndEndsItsThreads)
{
    corvel::test::TempAppData dir;
    corvel::test::ModelCallHooks hooks{ dir.home().getChildFile("exchange.dump") };
    corvel::test::FakeModelServer server([](const corvel::test::RecordedRequest&, int) {
        corvel::test::ScriptedReply reply;
        reply.silent = true;
        return reply;
    });
    ASSERT_TRUE(hooks.pointAt(server.baseAddress()));

    bool anything = false;
    auto producer = std::make_unique<AiProducer>();
    AiProducer::Inputs inputs;
    inputs.apiKey = "sk-proj-Q7wErTyUiOpAsDfGhJkLzXcVbNm1234567890";
    inputs.model = "o3";
    AiProducer::Callbacks callbacks;
    callbacks.done = [&] { anything = true; };
    callbacks.failed = [&](juce::String) { anything = true; };
    ASSERT_TRUE(producer->begin(std::move(inputs), callbacks));
    ASSERT_TRUE(corvel::test::waitUntil([&] { return server.requests().size() == 1; }));

    {
        // Neither the 240 s call time-out nor the 8 s thread wait is waited out: the call
        // hangs up, and the thread ends without being killed.
        const corvel::test::JuceLog juceLog;
        producer.reset();
        EXPECT_FALSE(juceLog.killedAThread()) << juceLog.text();
    }
    EXPECT_TRUE(corvel::test::waitUntil([&] { return server.hangUps() == 1; })) << "the connection was closed";
    EXPECT_TRUE(corvel::test::pumpUntil([&] { return anything; })) << "the cancelled build still ends";
}

TEST(ProducerFailures, EveryWayTheCallCannotRunPostsFailedWithTheServicesTextThenDone)
{
    using corvel::test::ScriptedReply;
    const auto reply = [](int status, const juce::String& body, juce::StringArray headers = {}) {
        ScriptedReply r;
        r.status = status;
        r.body = body;
        r.headers = std::move(headers);
        return r;
    };
    ScriptedReply silent;
    silent.silent = true;
    const juce::String cutOff = R"({"choices":[{"message":{"content":"{\"tempo\": 12"},"finish_reason":"length"}]})";
    struct Case
    {
        const char* what;
        ScriptedReply answer;
        size_t requests; // the retry policy's attempts
        juce::String failedStart;
    };
    const Case cases[] = {
        { "a refused key", reply(401, R"({"error":{"message":"Incorrect API key provided."}})"), 1,
          "OpenAI does not know this API key." },
        { "a rate limit after the retries", reply(429, "{}", { "Retry-After: 2" }), 3,
          "OpenAI is rate-limiting this key" },
        { "a server error", reply(500, R"({"error":{"message":"The server had an error."}})"), 2,
          "OpenAI had a problem at their end" },
        { "a time-out, not sent again", silent, 1, "OpenAI: did not answer within 1 s." },
        { "an answer cut off at the output limit", reply(200, cutOff), 2,
          "OpenAI: the answer was cut off at the model's output limit" },
        { "an unreadable answer", reply(200, "<html>busy</html>"), 2,
          "OpenAI: the reply was not in the shape this build expects." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        corvel::test::TempAppData dir;
        corvel::test::ModelCallHooks hooks{ dir.home().getChildFile("exchange.dump") };
        corvel::test::FakeModelServer server([&c](const corvel::test::RecordedRequest&, int) { return c.answer; });
        ASSERT_TRUE(hooks.pointAt(server.baseAddress()));

        AiProducer producer;
        producer.retryWait = [](int) { return true; }; // no real pauses
        producer.callLimits.timeoutMs = 1000;
        AiProducer::Inputs inputs;
        inputs.apiKey = "sk-proj-Q7wErTyUiOpAsDfGhJkLzXcVbNm1234567890";
        inputs.model = "gpt-4.1";
        juce::StringArray events;
        AiProducer::Callbacks callbacks;
        callbacks.failed = [&](juce::String text) { events.add("failed " + text); };
        callbacks.done = [&] { events.add("done"); };
        callbacks.plan = [&](const AiProducer::Sheet&) { events.add("plan"); };
        ASSERT_TRUE(producer.begin(std::move(inputs), callbacks));
        corvel::test::pumpUntil([&] { return events.size() >= 2; });
        ASSERT_EQ(events.size(), 2) << events.joinIntoString(" | ");
        EXPECT_TRUE(events[0].startsWith("failed " + c.failedStart)) << events[0];
        EXPECT_FALSE(events[0].contains("{")) << "no raw answer reaches the musician";
        EXPECT_EQ(events[1], "done");
        EXPECT_EQ(server.requests().size(), c.requests);
    }
}
