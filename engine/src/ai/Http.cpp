#include "corvel/ai/Http.h"

#include "corvel/io/Utf8Text.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>

namespace corvel::ui
{
namespace
{
void startCurlOnce()
{
    // Not thread-safe in every libcurl: done once, before any handle exists.
    static const bool started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void) started;
}

double now() { return juce::Time::getMillisecondCounterHiRes(); }

struct Transfer final : AiCancel::InFlight
{
    Transfer() : multi(curl_multi_init()), easy(curl_easy_init()) {}
    ~Transfer() override
    {
        if (multi != nullptr && added)
            curl_multi_remove_handle(multi, easy);
        if (easy != nullptr)
            curl_easy_cleanup(easy);
        if (multi != nullptr)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    void wake() override { curl_multi_wakeup(multi); }

    /** Counts head and body against the limit; false stops the transfer. */
    bool take(size_t bytes)
    {
        received += (juce::int64) bytes;
        overLimit = overLimit || received > maxBytes;
        return ! overLimit;
    }

    CURLM* multi;
    CURL* easy;
    curl_slist* headers = nullptr;
    bool added = false;
    HttpAnswer answer;
    juce::int64 maxBytes = 0, received = 0;
    bool overLimit = false;
};

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (! t.take(bytes))
        return 0; // libcurl ends the transfer with a write error
    t.answer.body.append(data, bytes);
    return bytes;
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto& t = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    if (! t.take(bytes))
        return 0;
    const auto line = io::decodeUtf8(data, bytes).trimEnd();
    if (line.startsWith("HTTP/"))
        t.answer.headers.clear(); // a new head: only the final answer's headers count
    else if (const int colon = line.indexOfChar(':'); colon > 0)
    {
        const auto name = line.substring(0, colon).trim();
        if (! t.answer.headers.containsKey(name))
            t.answer.headers.set(name, line.substring(colon + 1).trim());
    }
    return bytes;
}

/** `body` null: a GET. */
bool configure(Transfer& t, const std::string& url, const juce::StringArray& headerLines, const std::string* body,
               const AiCallLimits& limits)
{
    for (const auto& line : headerLines)
        t.headers = curl_slist_append(t.headers, line.toRawUTF8());
    // No "Expect: 100-continue": a service that does not answer it would cost a second per call.
    t.headers = curl_slist_append(t.headers, "Expect:");

    const long timeoutMs = std::max(1, limits.timeoutMs);
    CURL* e = t.easy;
    const bool methodSet
        = body == nullptr
              ? curl_easy_setopt(e, CURLOPT_HTTPGET, 1L) == CURLE_OK
              : curl_easy_setopt(e, CURLOPT_POST, 1L) == CURLE_OK
                    && curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) body->size()) == CURLE_OK
                    && curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body->c_str()) == CURLE_OK;
    return t.headers != nullptr && methodSet && curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK
           && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK
           && curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK
           && curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK
           && curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs) == CURLE_OK
           && curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs) == CURLE_OK
           && curl_easy_setopt(e, CURLOPT_USERAGENT, "Corvel/" CORVEL_VERSION_TEXT) == CURLE_OK
           && curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers) == CURLE_OK
           && curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody) == CURLE_OK
           && curl_easy_setopt(e, CURLOPT_WRITEDATA, &t) == CURLE_OK
           && curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader) == CURLE_OK
           && curl_easy_setopt(e, CURLOPT_HEADERDATA, &t) == CURLE_OK;
}
} // namespace

namespace
{
HttpAnswer exchange(const juce::String& url, const juce::StringArray& headerLines, const std::string* body,
                    const AiCallLimits& limits, AiCancel* cancel)
{
    startCurlOnce();
    Transfer t;
    t.maxBytes = limits.maxAnswerBytes;
    if (t.multi == nullptr || t.easy == nullptr || ! configure(t, url.toStdString(), headerLines, body, limits)
        || curl_multi_add_handle(t.multi, t.easy) != CURLM_OK)
        return t.answer;
    t.added = true;

    if (cancel != nullptr)
        cancel->add(&t);
    const double deadline = now() + limits.timeoutMs;
    bool finished = false, pastDeadline = false, cancelled = false;
    CURLcode outcome = CURLE_OK;
    for (;;)
    {
        if (cancel != nullptr && cancel->cancelled.load())
        {
            cancelled = true;
            break;
        }
        int running = 0;
        curl_multi_perform(t.multi, &running);
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(t.multi, &queued))
            if (message->msg == CURLMSG_DONE)
            {
                finished = true;
                outcome = message->data.result;
            }
        if (finished || running == 0)
            break;
        // libcurl keeps to its own time-out too; this bounds the call even if its timers slip.
        const double left = deadline - now();
        if (left <= 0)
        {
            pastDeadline = true;
            break;
        }
        curl_multi_poll(t.multi, nullptr, 0, (int) std::clamp(left, 1.0, 1000.0), nullptr);
    }
    // Off the token before the handles go, so a cancel never wakes a freed one.
    if (cancel != nullptr)
        cancel->remove(&t);

    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t announced = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    t.answer.status = (int) status;
    t.answer.announcedBytes = (juce::int64) announced;
    char* redirect = nullptr;
    if (curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &redirect) == CURLE_OK && redirect != nullptr)
        t.answer.redirectUrl = io::decodeUtf8(redirect, std::strlen(redirect));

    if (cancelled)
        t.answer.end = HttpEnd::cancelled;
    else if (finished && outcome == CURLE_OK && status > 0)
        t.answer.end = HttpEnd::answered;
    else if (t.overLimit)
        t.answer.end = HttpEnd::tooLarge;
    else if (pastDeadline || outcome == CURLE_OPERATION_TIMEDOUT)
        t.answer.end = HttpEnd::timedOut;
    else if (status > 0)
        t.answer.end = HttpEnd::cutOff;
    else
        t.answer.end = HttpEnd::noConnection;
    return t.answer;
}
} // namespace

HttpAnswer httpPost(const juce::String& url, const juce::StringArray& headerLines, const juce::String& body,
                    const AiCallLimits& limits, AiCancel* cancel)
{
    const std::string bytes = body.toStdString();
    return exchange(url, headerLines, &bytes, limits, cancel);
}

HttpAnswer httpGet(const juce::String& url, const juce::StringArray& headerLines, const AiCallLimits& limits,
                   AiCancel* cancel)
{
    return exchange(url, headerLines, nullptr, limits, cancel);
}

bool urlSchemeAndHost(const juce::String& url, juce::String& scheme, juce::String& host)
{
    scheme.clear();
    host.clear();
    CURLU* parsed = curl_url();
    if (parsed == nullptr)
        return false;
    bool ok = curl_url_set(parsed, CURLUPART_URL, url.toRawUTF8(), 0) == CURLUE_OK;
    const auto part = [&](CURLUPart which, juce::String& out) {
        char* text = nullptr;
        if (curl_url_get(parsed, which, &text, 0) != CURLUE_OK || text == nullptr)
            return false;
        out = io::decodeUtf8(text, std::strlen(text)).toLowerCase();
        curl_free(text);
        return true;
    };
    ok = ok && part(CURLUPART_SCHEME, scheme) && part(CURLUPART_HOST, host);
    curl_url_cleanup(parsed);
    return ok;
}
} // namespace corvel::ui
