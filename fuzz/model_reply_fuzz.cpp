// Arbitrary bytes as a model service's reply envelope, read as each provider's reply is read.

#include "corvel/ai/Providers.h"
#include "corvel/project/JsonReading.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const juce::StringArray paths[] = {
        { "choices", "0", "message", "content" },
        { "content", "*text", "text" },
        { "candidates", "0", "content", "parts", "0", "text" },
    };
    const auto body = juce::String::fromUTF8(reinterpret_cast<const char*>(data), int(size));
    juce::var envelope;
    corvel::project::parseJson(body, envelope, corvel::project::kMaxReplyBytes);
    for (const auto& path : paths)
        if (const auto text = corvel::ui::replyAt(envelope, path); text.isString())
            corvel::ui::stripCodeFence(text.toString());
    return 0;
}
