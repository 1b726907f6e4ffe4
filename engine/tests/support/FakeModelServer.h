#pragma once
// A stand-in for a model provider on 127.0.0.1, inside the test process: it records every request
// (method, path, headers in order, body) and plays the answer a script gives for it. Every wait
// is bounded and everything stops with the object.

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvel::test
{
struct RecordedRequest
{
    juce::String method, path, body;
    juce::StringArray headers; // "Name: value", in the order they came
};

struct ScriptedReply
{
    int status = 200;
    juce::StringArray headers; // "Name: value"
    juce::String body;
    std::string bytes;      // the body's bytes exactly, sent instead of `body` when not empty
    int delayMs = 0;        // before answering
    int bytesPerSecond = 0; // the body trickles out this slowly; 0 sends it at once
    int cutAfterBytes = -1; // the connection closes after this many body bytes, short of its Content-Length
    bool silent = false;    // never answer; hold the connection until the client gives up
    bool drop = false;      // close the connection without a word
};

class FakeModelServer
{
public:
    /** The script gets each request and its number (0 for the first). */
    using Script = std::function<ScriptedReply(const RecordedRequest&, int index)>;

    explicit FakeModelServer(Script script);
    ~FakeModelServer();
    FakeModelServer(const FakeModelServer&) = delete;
    FakeModelServer& operator=(const FakeModelServer&) = delete;

    /** "http://127.0.0.1:<port>". */
    juce::String baseAddress() const;
    std::vector<RecordedRequest> requests() const;
    int connections() const { return accepted.load(); }
    int mostAtOnce() const { return peak.load(); }
    /** Answers the client hung up on (its time-out, a cancel) while the server still held them
        back or trickled them out: a call that ended by itself, not one abandoned until the
        server's own limit. */
    int hangUps() const { return hungUp.load(); }
    /** The bytes of answer bodies sent so far. */
    juce::int64 bodyBytesSent() const { return bodySent.load(); }

    /** A loopback port nothing listens on. */
    static int closedPort();

private:
    void acceptLoop();
    void serve(std::unique_ptr<juce::StreamingSocket> client);
    bool readRequest(juce::StreamingSocket& client, RecordedRequest& request);
    void sendBody(juce::StreamingSocket& client, const ScriptedReply& reply, const std::string& body);
    bool pause(int ms) const;

    Script script;
    juce::StreamingSocket listener;
    std::atomic<bool> stopping{ false };
    std::atomic<int> accepted{ 0 }, inFlight{ 0 }, peak{ 0 }, hungUp{ 0 };
    std::atomic<juce::int64> bodySent{ 0 };
    mutable std::mutex lock;
    std::vector<RecordedRequest> seen;
    std::vector<std::thread> workers;
    std::thread acceptor;
};
/** For the life of the object: model calls dump their exchanges to `dumpFile`, and pointAt sends
    them to a fake server. Both hooks are cleared again at the end. */
class ModelCallHooks
{
public:
    explicit ModelCallHooks(const juce::File& dumpFile);
    ~ModelCallHooks();
    ModelCallHooks(const ModelCallHooks&) = delete;
    ModelCallHooks& operator=(const ModelCallHooks&) = delete;

    /** Points every provider at `base`; false when the hook refused it. */
    bool pointAt(const juce::String& base);
};
} // namespace corvel::test
