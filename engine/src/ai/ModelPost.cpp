#include "corvel/ai/ModelCall.h"

#include <algorithm>

namespace corvel::ui
{
void AiCancel::add(juce::WebInputStream* stream)
{
    const juce::ScopedLock hold(lock);
    streams.push_back(stream);
    if (cancelled.load())
        stream->cancel();
}

void AiCancel::remove(juce::WebInputStream* stream)
{
    const juce::ScopedLock hold(lock);
    streams.erase(std::remove(streams.begin(), streams.end(), stream), streams.end());
}

void AiCancel::cancel()
{
    cancelled.store(true);
    const juce::ScopedLock hold(lock);
    for (auto* s : streams)
        s->cancel();
}

void AiCancel::reset()
{
    const juce::ScopedLock hold(lock);
    streams.clear();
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

bool postJson(const AiRequest& request, AiProvider provider, juce::String& answerBody, juce::String& error,
              int& status, int& retryAfterMs, AiCancel* cancel, bool& cancelled, const AiCallLimits& limits)
{
    const juce::String name = providerName(provider);
    juce::String headers = "Content-Type: application/json";
    for (int i = 0; i < request.headers.size(); ++i)
        headers << "\r\n" << request.headers.getAllKeys()[i] << ": " << request.headers.getAllValues()[i];
    headers << "\r\n";

    status = 0;
    retryAfterMs = 0;
    cancelled = false;
    answerBody.clear();
    const double start = juce::Time::getMillisecondCounterHiRes();

    juce::WebInputStream stream(juce::URL(request.url).withPOSTData(request.body), true);
    stream.withExtraHeaders(headers).withConnectionTimeout(limits.timeoutMs).withNumRedirectsToFollow(0);

    if (cancel != nullptr)
    {
        if (cancel->cancelled.load())
        {
            cancelled = true;
            error = name + ": cancelled before the call was made.";
            return false;
        }
        cancel->add(&stream);
    }

    bool answered = false;
    if (request.url.isNotEmpty() && stream.connect(nullptr) && ! stream.isError() && stream.getStatusCode() > 0)
    {
        answered = true;
        status = stream.getStatusCode();
        retryAfterMs = parseRetryAfter(stream.getResponseHeaders());
        answerBody = stream.readEntireStreamAsString();
    }

    if (cancel != nullptr)
    {
        cancel->remove(&stream);
        if (cancel->cancelled.load())
        {
            cancelled = true;
            error = name + ": cancelled while waiting for the reply.";
            return false;
        }
    }

    if (answered && status >= 200 && status <= 299)
        return true;

    if (answered)
    {
        const auto technical = name + ": HTTP " + juce::String(status) + juce::String::fromUTF8(" \xe2\x80\x94 ")
                               + answerBody.substring(0, 400);
        const auto explained = explainHttpError(provider, status, answerBody);
        error = explained.isNotEmpty() ? explained + "\n\n" + technical : technical;
        return false;
    }

    const auto waited = (juce::int64) (juce::Time::getMillisecondCounterHiRes() - start);
    if (waited < limits.timedOutAfterMs)
        error = name + ": could not connect after " + juce::String(waited)
                + " ms (no network, the name did not resolve, or the connection was refused).";
    else
        error = name + ": did not answer within " + juce::String(limits.timeoutMs / 1000)
                + juce::String::fromUTF8(" s. The request reached the service and nothing came back in time \xe2\x80\x94 "
                                         "a model that thinks before it writes can do this on a big batch. The batch "
                                         "is tried once more and then skipped.");
    return false;
}
} // namespace corvel::ui
