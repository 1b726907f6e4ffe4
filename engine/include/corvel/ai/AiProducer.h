#pragma once
// The AI producer. For now it holds the forgiving readers of the model's answers that every
// producer call shares; the producer's thread and calls join this class.

#include "corvel/session/Pattern.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace corvel::ui
{
class AiProducer
{
public:
    /** The value under the key when it is a JSON number (integer or real), else the default;
        also the default when the object is not a JSON object. */
    static double numberOf(const juce::var& object, const char* key, double fallback);

    /** numberOf cut toward zero when strictly between -1000000 and 1000000, else the default. */
    static int intOf(const juce::var& object, const char* key, int fallback);

    /** The text under the key, trimmed; nothing when it is missing, not a text, empty, or "null"
        or "unknown" in any case. */
    static std::optional<juce::String> textOf(const juce::var& object, const char* key);

    /** JSON true, or a text that reads "true" in any case once trimmed. */
    static bool flagOf(const juce::var& object, const char* key);

    /** One part object of a writer's or arranger's answer ("bars", "mode", the grid under
        `gridKey`, "notes" when the key is "grid", "strum") into `out` for a strip of this
        instrument and key root (-1 for none). True when the part came out with notes. */
    static bool readPart(const juce::var& part, int instrument, int keyRoot, const juce::String& gridKey, Pattern& out);
};
} // namespace corvel::ui
