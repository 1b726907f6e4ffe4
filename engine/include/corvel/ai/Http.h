#pragma once
// One HTTP(S) request (a POST of the model calls, a GET of the update check) over libcurl's multi
// interface, so that the whole exchange keeps to one deadline and a cancel from another thread
// wakes the wait at once, whatever phase it is in.

#include "corvel/ai/ModelCall.h"

#include <string>

namespace corvel::ui
{
enum class HttpEnd
{
    answered,     // a whole answer came, of any status
    noConnection, // nothing came back: refused, no route, the name did not resolve
    timedOut,     // the deadline passed before the answer was whole
    cutOff,       // the answer began, then the connection closed or failed before its end
    tooLarge,     // the answer grew past the limit and was dropped
    cancelled
};

struct HttpAnswer
{
    HttpEnd end = HttpEnd::noConnection;
    int status = 0;                  // of the answer's head; 0 when none came
    juce::StringPairArray headers;   // of the final head; the first of repeated names
    std::string body;                // the bytes as they came
    juce::int64 announcedBytes = -1; // the head's Content-Length; -1 when it gave none
    juce::String redirectUrl;        // where a redirect answer points, made absolute; empty otherwise
};

/** Posts `body` with the given "Name: value" header lines. Redirects are not followed, and only
    http and https are spoken. `cancel` may be null. */
HttpAnswer httpPost(const juce::String& url, const juce::StringArray& headerLines, const juce::String& body,
                    const AiCallLimits& limits, AiCancel* cancel);

/** Gets `url` under the same rules: redirects are reported in `redirectUrl`, never followed, so the
    caller checks every address before it goes there. */
HttpAnswer httpGet(const juce::String& url, const juce::StringArray& headerLines, const AiCallLimits& limits,
                   AiCancel* cancel);

/** The scheme and host of `url` in lower case, read by the same parser the requests use, so a
    check of an address sees what a request would reach; false when it is no absolute URL. */
bool urlSchemeAndHost(const juce::String& url, juce::String& scheme, juce::String& host);
} // namespace corvel::ui
