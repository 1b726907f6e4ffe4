#include "corvel/ai/ModelCall.h"

#include "corvel/ai/KeyChecks.h"
#include "corvel/ai/ModelCatalogue.h"
#include "corvel/io/Diagnostics.h"
#include "corvel/io/LogText.h"
#include "corvel/project/JsonReading.h"

#include <cstdlib>

namespace corvel::ui
{
namespace
{
double now() { return juce::Time::getMillisecondCounterHiRes(); }

juce::String wholeMs(double since) { return juce::String((juce::int64)(now() - since)); }

bool dumpWanted()
{
    const char* target = std::getenv("CORVEL_AI_DUMP");
    return target != nullptr && *target != 0;
}

const juce::String& dash()
{
    static const juce::String text = juce::String::fromUTF8(" — ");
    return text;
}

/** The log is read line by line: an explanation's blank line or a body's line breaks would split one event. */
juce::String oneLine(const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines(text);
    lines.trim();
    lines.removeEmptyStrings();
    return diagnostics::withoutControls(lines.joinIntoString(" "));
}
} // namespace

bool callModel(AiProvider provider, const juce::String& key, const juce::String& model, const juce::String& system,
               const juce::String& user, juce::String& reply, juce::String& error, AiCallResult& result,
               AiCancel* cancel, const AiCallLimits& limits)
{
    result = {};
    const char* name = providerName(provider);
    const juce::String shownName(name);
    const auto cleanedKey = cleanKey(key);
    if (cleanedKey.isEmpty())
    {
        error = "No " + shownName + " API key set.";
        return false;
    }
    if (const auto problem = keyProblem(provider, cleanedKey); problem.isNotEmpty())
    {
        error = problem;
        result.keyRejected = true;
        diagnostics::log(shownName + ": not sent" + dash() + keyProblemForLog(provider, cleanedKey));
        return false;
    }
    // A refused test address must never turn into the real service: the call fails instead.
    if (const auto problem = baseAddressHookProblem(); problem.isNotEmpty())
    {
        error = shownName + ": not sent" + dash() + problem;
        diagnostics::log(error);
        return false;
    }

    auto modelId = model.trim();
    if (modelId.isEmpty() || ! isUsableModelId(modelId))
        modelId = defaultModel(provider, Job::tagger);
    const auto label = shownName + " " + modelId;
    const auto scrub = [&cleanedKey](const juce::String& text) { return scrubKey(text, cleanedKey); };
    const auto dump = [&](const juce::String& replyText) {
        if (dumpWanted()) // scrubbing long prompts costs time; only when they are written
            dumpExchange(name, scrub(system), scrub(user), scrub(replyText));
    };

    const double start = now();
    bool lowThinking = lowThinkingSupported(provider, modelId);
    auto request = buildRequest(provider, cleanedKey, modelId, system, user, lowThinking);

    juce::String body;
    int status = 0, retryAfterMs = 0;
    bool cancelled = false, timedOut = false;
    bool posted = postJson(request, provider, body, error, status, retryAfterMs, cancel, cancelled, timedOut, limits);

    if (! posted && ! cancelled && lowThinking && refusedLowThinking(status, body))
    {
        diagnostics::log(label + ": refused the low-thinking field after " + wholeMs(start) + " ms" + dash()
                         + "sent again without it");
        lowThinking = false;
        request = buildRequest(provider, cleanedKey, modelId, system, user, false);
        error.clear();
        posted = postJson(request, provider, body, error, status, retryAfterMs, cancel, cancelled, timedOut, limits);
    }

    const auto lowerBody = body.toLowerCase();
    result.status = status;
    result.retryAfterMs = retryAfterMs;
    result.cancelled = cancelled;
    result.keyRejected = status == 401 || (status == 400 && lowerBody.contains("api_key_invalid"));
    result.noCredit = lowerBody.contains("insufficient_quota") || lowerBody.contains("credit balance");
    result.elapsedMs = now() - start;
    // Only the last request counts: a quick failure of a resend is no time-out.
    result.timedOut = timedOut && ! cancelled;

    // Services may echo the key in an error body; nothing below shows, logs or dumps it. The
    // model's own text is the musician's data and stays as sent.
    const auto shownBody = scrub(body);
    if (! posted)
        error = scrub(error);

    if (cancelled)
    {
        diagnostics::log(label + ": cancelled after " + wholeMs(start) + " ms");
        return false;
    }
    if (! posted)
    {
        // The message quotes the service in a sentence at most; its whole answer is for the log.
        const auto answer = oneLine(shownBody).substring(0, 300);
        dump("HTTP FAILED: " + error + (shownBody.isEmpty() ? juce::String() : "\n" + shownBody));
        diagnostics::log(label + ": failed after " + wholeMs(start) + " ms" + dash() + oneLine(error).substring(0, 300)
                         + (answer.isEmpty() ? juce::String() : juce::String::fromUTF8(" · answer: ") + answer));
        return false;
    }

    const auto parsed = project::parseReplyJson(body);
    const auto text = replyAt(parsed, request.replyPath);
    const auto stripped = text.isString() ? stripCodeFence(text.toString()) : juce::String();
    if (stoppedAtOutputLimit(provider, parsed))
    {
        // What came is unfinished: reading it would fail or, worse, take half a plan for a whole one.
        result.cutOff = true;
        const int chars = text.isString() ? text.toString().length() : 0;
        error = shownName + ": the answer was cut off at the model's output limit after " + juce::String(chars)
                + " characters, before it was complete.";
        dump("CUT OFF: " + (text.isString() ? text.toString() : shownBody));
        diagnostics::log(label + ": cut off at the output limit after " + wholeMs(start) + " ms, " + juce::String(chars)
                         + " chars");
        return false;
    }
    if (stripped.isNotEmpty())
    {
        reply = stripped;
        result.replyChars = reply.length();
        result.elapsedMs = now() - start;
        dump(reply);
        diagnostics::log(label + ": ok, " + juce::String(result.replyChars) + " chars in " + wholeMs(start) + " ms"
                         + (lowThinking ? " (low thinking)" : ""));
        return true;
    }

    // An empty reply is no answer to act on: the callers would take it for "nothing to do".
    const bool empty = text.isString();
    error = shownName + ": the reply was not in the shape this build expects"
            + (empty ? juce::String(": the model's text was empty.") : juce::String("."));
    dump((empty ? "EMPTY REPLY: " : "UNREADABLE ENVELOPE: ") + shownBody);
    diagnostics::log(label + (empty ? ": empty reply after " : ": unreadable envelope after ") + wholeMs(start) + " ms"
                     + dash() + oneLine(shownBody).substring(0, 200));
    return false;
}
} // namespace corvel::ui
