#include "corvel/project/JsonGetters.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace corvel::project
{
namespace
{
const juce::var* present(const juce::var& object, const char* key)
{
    auto* obj = object.getDynamicObject();
    if (obj == nullptr)
        return nullptr;
    const auto* value = obj->getProperties().getVarPointer(juce::Identifier(key));
    return value != nullptr && ! value->isVoid() ? value : nullptr;
}
} // namespace

bool getBool(const juce::var& object, const char* key, bool fallback)
{
    const auto* v = present(object, key);
    return v != nullptr ? (bool) *v : fallback;
}

int clampedInt(const juce::var& v)
{
    // Clamp rather than wrap or truncate: var's own conversion casts, which is undefined for a
    // double out of range and wraps an int64.
    if (v.isDouble())
    {
        const double d = (double) v;
        if (std::isnan(d))
            return 0;
        if (d >= (double) std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (d <= (double) std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        return (int) d;
    }
    if (v.isInt64())
        return (int) std::clamp<juce::int64>((juce::int64) v, std::numeric_limits<int>::min(),
                                             std::numeric_limits<int>::max());
    return (int) v;
}

int getInt(const juce::var& object, const char* key, int fallback)
{
    const auto* v = present(object, key);
    return v != nullptr ? clampedInt(*v) : fallback;
}

double getDouble(const juce::var& object, const char* key, double fallback)
{
    const auto* v = present(object, key);
    return v != nullptr ? (double) *v : fallback;
}

float clampedFloat(const juce::var& v)
{
    // A double beyond float's range has no float value; the cast would be undefined.
    const double d = (double) v;
    if (std::isnan(d))
        return std::numeric_limits<float>::quiet_NaN();
    return (float) std::clamp(d, -(double) std::numeric_limits<float>::max(),
                              (double) std::numeric_limits<float>::max());
}

float getFloat(const juce::var& object, const char* key, float fallback)
{
    const auto* v = present(object, key);
    return v != nullptr ? clampedFloat(*v) : fallback;
}
} // namespace corvel::project
