#pragma once
// What the readers of the producer's answers share: how deep their JSON may nest, and a look-up
// of one member that copies nothing.

#include <juce_core/juce_core.h>

namespace corvel::ui::replyjson
{
/** A model's answer needs far fewer levels than a project. */
inline constexpr int kMaxJsonNesting = 64;

/** The value under the key; a void value when it is missing or `object` is not a JSON object. */
inline const juce::var& member(const juce::var& object, const char* key)
{
    static const juce::var none;
    if (juce::DynamicObject* dynamic = object.getDynamicObject())
        if (const juce::var* v = dynamic->getProperties().getVarPointer(juce::Identifier(key)))
            return *v;
    return none;
}
} // namespace corvel::ui::replyjson
