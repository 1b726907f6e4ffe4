#include "FakeModelServer.h"

#include "corvel/ai/Providers.h"

#include <algorithm>
#include <cstdlib>
#include <sys/socket.h>

namespace corvel::test
{
namespace
{
constexpr int kLongestWaitMs = 30000;

// A client that hangs up mid-answer (its time-out, a cancel) must not raise SIGPIPE in the test.
bool writeAll(juce::StreamingSocket& s, const char* data, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        const auto n = ::send(s.getRawSocketHandle(), data + done, size - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += (size_t) n;
    }
    return true;
}

bool writeAll(juce::StreamingSocket& s, const juce::String& text)
{
    return writeAll(s, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

FakeModelServer::FakeModelServer(Script s) : script(std::move(s))
{
    listener.createListener(0, "127.0.0.1");
    acceptor = std::thread([this] { acceptLoop(); });
}

FakeModelServer::~FakeModelServer()
{
    stopping = true;
    if (acceptor.joinable())
        acceptor.join();
    listener.close();
    std::vector<std::thread> toJoin;
    {
        std::lock_guard<std::mutex> hold(lock);
        toJoin.swap(workers);
    }
    for (auto& t : toJoin)
        t.join();
}

juce::String FakeModelServer::baseAddress() const
{
    return "http://127.0.0.1:" + juce::String(listener.getBoundPort());
}

std::vector<RecordedRequest> FakeModelServer::requests() const
{
    std::lock_guard<std::mutex> hold(lock);
    return seen;
}

int FakeModelServer::closedPort()
{
    juce::StreamingSocket probe;
    probe.createListener(0, "127.0.0.1");
    const int port = probe.getBoundPort();
    probe.close();
    return port;
}

void FakeModelServer::acceptLoop()
{
    while (! stopping)
    {
        if (listener.waitUntilReady(true, 20) != 1)
            continue;
        std::unique_ptr<juce::StreamingSocket> client(listener.waitForNextConnection());
        if (client == nullptr)
            continue;
        ++accepted;
        std::lock_guard<std::mutex> hold(lock);
        workers.emplace_back(
            [this, c = client.release()]() mutable { serve(std::unique_ptr<juce::StreamingSocket>(c)); });
    }
}

bool FakeModelServer::pause(int ms) const
{
    const auto until = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < until)
    {
        if (stopping)
            return false;
        juce::Thread::sleep(5);
    }
    return true;
}

bool FakeModelServer::readRequest(juce::StreamingSocket& client, RecordedRequest& request)
{
    juce::MemoryBlock data;
    char buffer[4096];
    int headerEnd = -1;
    juce::int64 bodySize = 0;
    bool continued = false;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kLongestWaitMs;
    while (! stopping && juce::Time::getMillisecondCounter() < deadline)
    {
        if (headerEnd >= 0 && (juce::int64) data.getSize() >= headerEnd + 4 + bodySize)
            break;
        if (client.waitUntilReady(true, 20) != 1)
            continue;
        const int n = client.read(buffer, (int) sizeof(buffer), false);
        if (n <= 0)
            return false;
        data.append(buffer, (size_t) n);
        if (headerEnd < 0)
        {
            const auto text = data.toString();
            headerEnd = text.indexOf("\r\n\r\n");
            if (headerEnd < 0)
                continue;
            auto lines = juce::StringArray::fromLines(text.substring(0, headerEnd));
            request.method = lines[0].upToFirstOccurrenceOf(" ", false, false);
            request.path = lines[0].fromFirstOccurrenceOf(" ", false, false).upToLastOccurrenceOf(" ", false, false);
            for (int i = 1; i < lines.size(); ++i)
            {
                request.headers.add(lines[i]);
                const auto name = lines[i].upToFirstOccurrenceOf(":", false, false).trim();
                const auto value = lines[i].fromFirstOccurrenceOf(":", false, false).trim();
                if (name.equalsIgnoreCase("Content-Length"))
                    bodySize = value.getLargeIntValue();
                if (name.equalsIgnoreCase("Expect") && value.equalsIgnoreCase("100-continue") && ! continued)
                    continued = writeAll(client, "HTTP/1.1 100 Continue\r\n\r\n");
            }
        }
    }
    if (headerEnd < 0 || (juce::int64) data.getSize() < headerEnd + 4 + bodySize)
        return false;
    request.body = juce::String::fromUTF8(static_cast<const char*>(data.getData()) + headerEnd + 4, (int) bodySize);
    return true;
}

void FakeModelServer::serve(std::unique_ptr<juce::StreamingSocket> client)
{
    RecordedRequest request;
    if (! readRequest(*client, request))
        return;
    int index = 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        index = (int) seen.size();
        seen.push_back(request);
    }
    const int now = ++inFlight;
    for (int was = peak.load(); now > was && ! peak.compare_exchange_weak(was, now);)
    {
    }

    const auto reply = script(request, index);
    if (reply.silent)
    {
        // Hold on until the client hangs up (its time-out or a cancel) or the server stops.
        char sink[256];
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) kLongestWaitMs;
        while (! stopping && juce::Time::getMillisecondCounter() < deadline)
            if (client->waitUntilReady(true, 20) == 1 && client->read(sink, (int) sizeof(sink), false) <= 0)
            {
                ++hungUp;
                break;
            }
    }
    else if (! reply.drop && pause(reply.delayMs))
    {
        const auto body = reply.bytes.empty() ? reply.body.toStdString() : reply.bytes;
        juce::String head;
        head << "HTTP/1.1 " << reply.status << (reply.status < 300 ? " OK" : " Scripted") << "\r\n"
             << "Content-Type: application/json\r\n"
             << "Content-Length: " << (int) body.size() << "\r\n"
             << "Connection: close\r\n";
        for (const auto& h : reply.headers)
            head << h << "\r\n";
        head << "\r\n";
        if (writeAll(*client, head))
            sendBody(*client, reply, body);
    }
    --inFlight;
    client->close();
}

void FakeModelServer::sendBody(juce::StreamingSocket& client, const ScriptedReply& reply, const std::string& body)
{
    const auto size = reply.cutAfterBytes >= 0 ? std::min(body.size(), (size_t) reply.cutAfterBytes) : body.size();
    if (reply.bytesPerSecond <= 0)
    {
        if (writeAll(client, body.data(), size))
            bodySent += (juce::int64) size;
        return;
    }
    // A tenth of a second's worth at a time, until the client hangs up or the server stops.
    const auto step = (size_t) std::max(1, reply.bytesPerSecond / 10);
    for (size_t done = 0; done < size; done += step)
    {
        const auto part = std::min(step, size - done);
        if (! writeAll(client, body.data() + done, part))
        {
            ++hungUp;
            return;
        }
        bodySent += (juce::int64) part;
        if (! pause(100))
            return;
    }
}

ModelCallHooks::ModelCallHooks(const juce::File& dumpFile)
{
    setenv("CORVEL_AI_DUMP", dumpFile.getFullPathName().toRawUTF8(), 1);
}

ModelCallHooks::~ModelCallHooks()
{
    unsetenv("CORVEL_AI_DUMP");
    unsetenv("CORVEL_AI_BASE_URL");
    ui::readBaseAddressHook();
}

bool ModelCallHooks::pointAt(const juce::String& base)
{
    setenv("CORVEL_AI_BASE_URL", base.toRawUTF8(), 1);
    return ui::readBaseAddressHook();
}
} // namespace corvel::test
