#include "corvel/ai/ModelCall.h"

#include "corvel/ai/Http.h"
#include "corvel/io/Utf8Text.h"

#include <algorithm>

namespace corvel::ui
{
void AiCancel::add(InFlight* request)
{
    const juce::ScopedLock hold(lock);
    inFlight.push_back(request);
    if (cancelled.load())
        request->wake();
}

void AiCancel::remove(InFlight* request)
{
    const juce::ScopedLock hold(lock);
    inFlight.erase(std::remove(inFlight.begin(), inFlight.end(), request), inFlight.end());
}

void AiCancel::cancel()
{
    cancelled.store(true);
    const juce::ScopedLock hold(lock);
    for (auto* r : inFlight)
        r->wake();
}

void AiCancel::reset()
{
    const juce::ScopedLock hold(lock);
    inFlight.clear();
    cancelled.store(false);
}

int parseRetryAfter(const juce::StringPairArray& responseHeaders)
{
    for (int i = 0; i < responseHeaders.size(); ++i)
        if (responseHeaders.getAllKeys()[i].equalsIgnoreCase("Retry-After"))
        {
            const auto value = responseHeaders.getAllValues()[i].trim();
            if (value.isEmpty() || ! value.containsOnly("0123456789") || value.length() > 6)
                return 0;
            return value.getIntValue() * 1000;
        }
    return 0;
}

namespace
{
juce::String sizeText(juce::int64 bytes)
{
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0)
        return juce::String(bytes >> 20) + " MB";
    return juce::String(bytes) + " bytes";
}
} // namespace

bool postJson(const AiRequest& request, AiProvider provider, juce::String& answerBody, juce::String& error, int& status,
              int& retryAfterMs, AiCancel* cancel, bool& cancelled, bool& timedOut, const AiCallLimits& limits)
{
    const juce::String name = providerName(provider);
    juce::StringArray headers{ "Content-Type: application/json" };
    for (int i = 0; i < request.headers.size(); ++i)
        headers.add(request.headers.getAllKeys()[i] + ": " + request.headers.getAllValues()[i]);

    status = 0;
    retryAfterMs = 0;
    cancelled = false;
    timedOut = false;
    answerBody.clear();
    const double start = juce::Time::getMillisecondCounterHiRes();

    if (cancel != nullptr && cancel->cancelled.load())
    {
        cancelled = true;
        error = name + ": cancelled before the call was made.";
        return false;
    }

    HttpAnswer answer;
    if (request.url.isNotEmpty())
        answer = httpPost(request.url, headers, request.body, limits, cancel);

    // A cancel that lands after the answer came still drops it.
    if (cancel != nullptr && cancel->cancelled.load())
    {
        cancelled = true;
        error = name + ": cancelled while waiting for the reply.";
        return false;
    }

    const auto dash = juce::String::fromUTF8(" — ");
    if (answer.end == HttpEnd::answered)
    {
        status = answer.status;
        retryAfterMs = parseRetryAfter(answer.headers);
        answerBody = io::decodeUtf8(answer.body.data(), answer.body.size());
        if (status >= 200 && status <= 299)
            return true;
        // A dialog shows this: one sentence of the service's own words, never its raw answer
        // (callModel's log line keeps that).
        const auto said = serviceSentence(answerBody);
        const auto technical
            = name + ": HTTP " + juce::String(status) + (said.isEmpty() ? juce::String() : dash + said);
        const auto explained = explainHttpError(provider, status, answerBody, limits.caller);
        error = explained.isNotEmpty() ? explained + "\n\n" + technical : technical;
        return false;
    }

    const auto waited = (juce::int64)(juce::Time::getMillisecondCounterHiRes() - start);
    switch (answer.end)
    {
    case HttpEnd::timedOut:
        timedOut = true;
        error = name + ": did not answer within " + juce::String(limits.timeoutMs / 1000)
                + juce::String::fromUTF8(" s. The request reached the service and nothing came back in time — "
                                         "a model that thinks before it writes can do this on a big ")
                + (limits.caller == ModelCaller::tagger
                       ? "batch. The batch is tried once more and then skipped."
                       : "request. The producer does not send a call that timed out again.");
        break;
    case HttpEnd::cutOff:
        error = name + ": the answer was cut off after " + juce::String((juce::int64) answer.body.size())
                + (answer.announcedBytes >= 0 ? " of " + juce::String(answer.announcedBytes) : juce::String())
                + " bytes" + dash + "the connection closed before the whole answer arrived. Worth trying again.";
        break;
    case HttpEnd::tooLarge:
        error = name + ": the answer was larger than " + sizeText(limits.maxAnswerBytes)
                + ", far more than any model reply, so it was dropped.";
        break;
    case HttpEnd::answered:
    case HttpEnd::cancelled:
    case HttpEnd::noConnection:
        error = name + ": could not connect after " + juce::String(waited)
                + " ms (no network, the name did not resolve, or the connection was refused).";
        break;
    }
    return false;
}
} // namespace corvel::ui
