// Arbitrary bytes as JSON text through the one reader every outside JSON goes through, and every
// value it gives through the typed reads the readers use.

#include "corvel/project/JsonGetters.h"
#include "corvel/project/JsonReading.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
void readAll(const juce::var& v, int depth)
{
    if (depth > corvel::project::kMaxJsonDepth + 1)
        __builtin_trap(); // the depth limit did not hold
    if (const auto* items = v.getArray())
        for (const auto& item : *items)
            readAll(item, depth + 1);
    if (auto* o = v.getDynamicObject())
        for (const auto& p : o->getProperties())
        {
            const auto key = p.name.toString().toRawUTF8();
            corvel::project::getInt(v, key, 0);
            corvel::project::getFloat(v, key, 0.0f);
            corvel::project::getDouble(v, key, 0.0);
            corvel::project::getBool(v, key, false);
            readAll(p.value, depth + 1);
        }
    corvel::project::clampedInt(v);
    corvel::project::clampedFloat(v);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(data), int(size));
    juce::var v;
    if (corvel::project::parseJson(text, v, corvel::project::kMaxTableBytes).wasOk())
    {
        readAll(v, 0);
        // An object or array that was read must write and read back.
        if (! v.isObject() && ! v.isArray())
            return 0;
        juce::var again;
        if (corvel::project::parseJson(juce::JSON::toString(v), again, corvel::project::kMaxProjectBytes).failed())
            __builtin_trap();
    }
    return 0;
}
