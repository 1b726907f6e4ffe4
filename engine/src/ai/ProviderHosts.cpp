#include "corvel/ai/Providers.h"

#include "corvel/io/Diagnostics.h"
#include "corvel/io/Utf8Text.h"

#include <mutex>

namespace corvel::ui
{
namespace
{
constexpr const char* kHookName = "CORVEL_AI_BASE_URL";

struct Override
{
    std::mutex lock;
    juce::String address; // empty: the providers' own hosts, unless refused
    juce::String refusal; // set when the variable holds an address the hook does not accept
    bool read = false;
};

Override& hook()
{
    static Override o;
    return o;
}

bool isLoopbackIPv4(const juce::String& host)
{
    juce::StringArray octets;
    octets.addTokens(host, ".", {});
    if (octets.size() != 4 || octets[0] != "127")
        return false;
    for (const auto& o : octets)
        if (o.isEmpty() || o.length() > 3 || ! o.containsOnly("0123456789") || o.getIntValue() > 255)
            return false;
    return true;
}

bool isPort(const juce::String& text)
{
    return text.isNotEmpty() && text.length() <= 5 && text.containsOnly("0123456789") && text.getIntValue() > 0
           && text.getIntValue() <= 65535;
}

juce::String readHookLocked(Override& o)
{
    o.read = true;
    o.address.clear();
    o.refusal.clear();
    const char* raw = std::getenv(kHookName);
    if (raw == nullptr || *raw == 0)
        return {};
    auto value = corvel::io::decodeUtf8(raw).trim();
    if (value.endsWithChar('/'))
        value = value.dropLastCharacters(1);
    if (! isLoopbackBaseAddress(value))
    {
        // The value itself is not repeated: it may hold a password in its user part.
        o.refusal = juce::String(kHookName)
                    + " is set to an address this build never sends a key to. Only an http(s) "
                      "address on this machine (127.0.0.1, localhost or [::1], an optional port, no path) is accepted; "
                      "correct it or unset it to use the real service.";
        return juce::String(kHookName)
               + " refused: not an http(s) address on this machine (127.0.0.1, localhost, ::1); "
                 "every model call fails until it is corrected or unset";
    }
    o.address = value;
    return juce::String(kHookName) + ": model calls go to " + value;
}
} // namespace

bool isLoopbackBaseAddress(const juce::String& address)
{
    juce::String rest;
    if (address.startsWith("http://"))
        rest = address.substring(7);
    else if (address.startsWith("https://"))
        rest = address.substring(8);
    else
        return false;

    juce::String host, port;
    if (rest.startsWithChar('['))
    {
        const int close = rest.indexOfChar(']');
        if (close < 0)
            return false;
        host = rest.substring(1, close);
        const auto after = rest.substring(close + 1);
        if (after.isNotEmpty())
        {
            if (! after.startsWithChar(':'))
                return false;
            port = after.substring(1);
            if (! isPort(port))
                return false;
        }
        return host == "::1";
    }
    const int colon = rest.indexOfChar(':');
    host = colon < 0 ? rest : rest.substring(0, colon);
    if (colon >= 0 && ! isPort(rest.substring(colon + 1)))
        return false;
    return host == "localhost" || isLoopbackIPv4(host);
}

bool readBaseAddressHook()
{
    juce::String line;
    bool active = false;
    {
        auto& o = hook();
        std::lock_guard<std::mutex> hold(o.lock);
        line = readHookLocked(o);
        active = o.address.isNotEmpty();
    }
    if (line.isNotEmpty())
        diagnostics::log(line);
    return active;
}

juce::String providerBaseAddress(AiProvider provider)
{
    juce::String own;
    switch (provider)
    {
    case AiProvider::openAI:
        own = "https://api.openai.com";
        break;
    case AiProvider::anthropic:
        own = "https://api.anthropic.com";
        break;
    case AiProvider::gemini:
        own = "https://generativelanguage.googleapis.com";
        break;
    }
    if (own.isEmpty())
        return {};

    juce::String line, address, refusal;
    {
        auto& o = hook();
        std::lock_guard<std::mutex> hold(o.lock);
        if (! o.read)
            line = readHookLocked(o);
        address = o.address;
        refusal = o.refusal;
    }
    if (line.isNotEmpty())
        diagnostics::log(line);
    if (refusal.isNotEmpty())
        return {};
    return address.isNotEmpty() ? address : own;
}

juce::String baseAddressHookProblem()
{
    juce::String line, refusal;
    {
        auto& o = hook();
        std::lock_guard<std::mutex> hold(o.lock);
        if (! o.read)
            line = readHookLocked(o);
        refusal = o.refusal;
    }
    if (line.isNotEmpty())
        diagnostics::log(line);
    return refusal;
}
} // namespace corvel::ui
