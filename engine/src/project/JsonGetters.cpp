#include "corvel/project/JsonGetters.h"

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
    return value != nullptr && !value->isVoid() ? value : nullptr;
}
} // namespace

bool getBool(const juce::var& object, const char* key, bool fallback)
{
    const auto* v = present(object, key);
    return v != nullptr ? (bool) *v : fallback;
}

int getInt(const juce::var& object, const char* key, int fallback)
{
    const auto* v = present(object, key);
    if (v == nullptr)
        return fallback;
    if (v->isDouble())
    {
        // Truncate toward zero like var does, without the undefined cast of an out-of-range double.
        const double d = (double) *v;
        if (std::isnan(d))
            return 0;
        if (d >= (double) std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (d <= (double) std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
    }
    return (int) *v;
}

double getDouble(const juce::var& object, const char* key, double fallback)
{
    const auto* v = present(object, key);
    return v != nullptr ? (double) *v : fallback;
}

float getFloat(const juce::var& object, const char* key, float fallback)
{
    const auto* v = present(object, key);
    return v != nullptr ? (float) (double) *v : fallback;
}
} // namespace corvel::project
