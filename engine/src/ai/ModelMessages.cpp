#include "corvel/ai/KeyChecks.h"
#include "corvel/ai/ModelCall.h"
#include "corvel/io/LogText.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/project/JsonReading.h"

#include <string>

namespace corvel::ui
{
namespace
{
juce::String utf8(const char* text) { return juce::String::fromUTF8(text); }

constexpr size_t kLongestSafeRun = 7; // runs of the key up to this long may stay (a hint shows four)
} // namespace

juce::String explainHttpError(AiProvider provider, int status, const juce::String& answerBody, ModelCaller caller)
{
    const bool tagging = caller == ModelCaller::tagger;
    const juce::String name = providerName(provider);
    const auto body = answerBody.toLowerCase();
    if (body.contains("must be verified"))
        return name
               + utf8(" will not allow this model until the account has shown a photo ID. Either pick a model "
                      "marked \"no ID check\" with PICK beside the model field, or verify the account at "
                      "platform.openai.com under Settings > Organization > General.");
    if (status == 404 || body.contains("model_not_found") || body.contains("is not found"))
        return name
               + utf8(" does not know that model name. Press PICK beside the model field and choose one from "
                      "the list rather than typing it — the name has to be the exact API id "
                      "(\"gpt-4.1-mini\"), not the brand (\"ChatGPT\").");
    if (status == 401 || body.contains("api_key_invalid") || body.contains("api key not valid"))
        return name
               + utf8(" does not know this API key. Make a new one with GET A KEY and paste it the moment it "
                      "appears — the key page shows the whole key only once, and the shortened copy in "
                      "its list afterwards will not work. A ")
               + name + " key starts \"" + utf8(keyPrefixHint(provider)) + "\".";
    if (status == 403)
        return name
               + utf8(" knows this key but will not let it do this — usually a key made with restricted "
                      "permissions, or a project that has not been given this model. Make a new key with GET A "
                      "KEY and leave its permissions on \"All\".");
    if (body.contains("insufficient_quota") || body.contains("credit balance"))
        return name
               + " says the account has no credit left. Top it up on the service's own billing page; this app "
                 "never bills for a model call.";
    if (status == 429)
        return name + utf8(" is rate-limiting this key — too many calls just now. ")
               + (tagging ? "Press ANALYZE in a minute for the rest." : "Wait a moment and press CREATE again.");
    if (status >= 500)
        return name + " had a problem at their end, not here. Worth pressing " + (tagging ? "ANALYZE" : "CREATE")
               + " again in a minute.";
    return {};
}

juce::String serviceSentence(const juce::String& answerBody)
{
    constexpr int kLongest = 200;
    const auto body = answerBody.trim();
    juce::String said;
    if (body.startsWithChar('{') || body.startsWithChar('['))
    {
        // OpenAI and Claude: {"error": {"message": ...}}; Gemini the same, sometimes in an array.
        auto answer = project::parseReplyJson(body);
        if (const auto* items = answer.getArray(); items != nullptr && ! items->isEmpty())
            answer = items->getFirst();
        const auto error = answer.getProperty("error", {});
        const auto message = error.isString() ? error : error.getProperty("message", answer.getProperty("message", {}));
        if (message.isString())
            said = message.toString();
    }
    else if (! body.startsWithChar('<'))
        said = body.substring(0, 4 * kLongest); // a proxy's or a gateway's plain words
    said = diagnostics::withoutControls(said.replaceCharacters("\r\n\t", "   ")).trim();
    // The first sentence: up to a full stop before a blank or the end, where an "e.g." goes on.
    for (int at = 0; at < said.length(); ++at)
        if (said[at] == '.' && (at + 1 == said.length() || said[at + 1] == ' ') && (at < 2 || said[at - 2] != '.'))
        {
            said = said.substring(0, at + 1);
            break;
        }
    if (said.length() > kLongest)
    {
        const int blank = said.substring(0, kLongest).lastIndexOfChar(' ');
        said = said.substring(0, blank > kLongest / 2 ? blank : kLongest).trimEnd() + utf8("…");
    }
    return said;
}

juce::String scrubKey(const juce::String& text, const juce::String& key)
{
    const std::string k = key.toStdString();
    if (k.empty())
        return text;
    const std::string t = text.toStdString();
    const size_t minRun = std::min(kLongestSafeRun + 1, k.size());
    std::string out;
    out.reserve(t.size());
    size_t i = 0;
    while (i < t.size())
    {
        size_t run = 0;
        if (t.size() - i >= minRun && k.find(t.data() + i, 0, minRun) != std::string::npos)
        {
            run = minRun;
            while (i + run < t.size() && k.find(t.data() + i, 0, run + 1) != std::string::npos)
                ++run;
        }
        if (run > 0)
        {
            out += "[key removed]";
            i += run;
        }
        else
        {
            out += t[i++];
        }
    }
    return corvel::io::decodeUtf8(out);
}
} // namespace corvel::ui
