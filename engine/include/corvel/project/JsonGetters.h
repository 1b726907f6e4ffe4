#pragma once
// Typed reads from a JSON object. The fallback applies only when the key is missing (or the
// value is void); a value of another type is converted as juce::var converts it.

#include <juce_core/juce_core.h>

namespace corvel::project
{
/** True only for a JSON object; juce::var::isObject also says true for arrays. */
inline bool isJsonObject(const juce::var& v) { return v.getDynamicObject() != nullptr; }

/** The value as an int, numbers beyond an int's range clamped to it (NaN gives 0). */
int clampedInt(const juce::var& v);

/** The value as a float, numbers beyond a float's range clamped to it. */
float clampedFloat(const juce::var& v);

bool getBool(const juce::var& object, const char* key, bool fallback);
int getInt(const juce::var& object, const char* key, int fallback);
double getDouble(const juce::var& object, const char* key, double fallback);
float getFloat(const juce::var& object, const char* key, float fallback);
} // namespace corvel::project
