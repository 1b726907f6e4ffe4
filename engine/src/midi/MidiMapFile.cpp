// "midi-map.json": the bindings, the takeover and the pad window. The file comes from outside
// (copied, edited by hand), so every value is read with a default and clamped to its range.

#include "corvel/midi/MidiMap.h"

#include "RoutingFile.h"
#include "corvel/project/JsonGetters.h"

#include <algorithm>
#include <cmath>

namespace corvel::ui
{
namespace
{
const char* const kTypeWords[] = { "cc", "note", "bend", "pressure" };
const char* const kEncodingWords[] = { "absolute", "signed-bit", "bin-offset", "twos-comp" };

/** The index of the word in the list; 0 (the first) for anything else, case counting. */
template <size_t N>
int wordIndex(const juce::var& v, const char* const (&words)[N])
{
    if (v.isString())
        for (size_t i = 0; i < N; ++i)
            if (v.toString() == words[i])
                return int(i);
    return 0;
}

std::string textOf(const juce::var& object, const char* key)
{
    const auto v = object.getProperty(key, {});
    return v.isString() ? v.toString().toStdString() : std::string();
}

int intIn(const juce::var& object, const char* key, int fallback, int lo, int hi)
{
    return std::clamp(project::getInt(object, key, fallback), lo, hi);
}

float floatIn(const juce::var& object, const char* key, float fallback, float lo, float hi)
{
    const double d = project::getDouble(object, key, fallback);
    // Clamped as a double first: a huge number must not overflow the float it becomes.
    return std::isnan(d) ? fallback : float(std::clamp(d, double(lo), double(hi)));
}
} // namespace

juce::File MidiMap::file() { return routing::tableFile("midi-map.json"); }

juce::var MidiMap::toJson() const
{
    juce::Array<juce::var> entries;
    for (const auto& b : list)
    {
        auto* e = new juce::DynamicObject();
        e->setProperty("target", juce::String::fromUTF8(b.target.c_str()));
        e->setProperty("device", juce::String::fromUTF8(b.device.c_str()));
        e->setProperty("channel", b.channel);
        e->setProperty("type", kTypeWords[int(b.type) & 3]);
        e->setProperty("number", b.number);
        e->setProperty("min", double(b.min));
        e->setProperty("max", double(b.max));
        e->setProperty("invert", b.invert);
        e->setProperty("encoding", kEncodingWords[int(b.encoding) & 3]);
        e->setProperty("press", b.press == kPressMomentary ? "momentary" : "toggle");
        e->setProperty("step", double(b.step));
        entries.add(juce::var(e));
    }
    auto* root = new juce::DynamicObject();
    root->setProperty("takeover", takeoverJump ? "jump" : "pickup");
    root->setProperty("padRows", rows);
    root->setProperty("padCols", cols);
    root->setProperty("bindings", entries);
    return juce::var(root);
}

bool MidiMap::fromJson(const juce::var& root)
{
    if (! project::isJsonObject(root))
        return false;
    wasLoaded = true;
    list.clear();
    const auto takeover = root.getProperty("takeover", {});
    takeoverJump = takeover.isString() && takeover.toString() == "jump";
    setPadSize(project::getInt(root, "padRows", 4), project::getInt(root, "padCols", 4));

    if (const auto* entries = root.getProperty("bindings", {}).getArray())
        for (const auto& e : *entries)
        {
            if (! project::isJsonObject(e))
                continue;
            Binding b;
            b.target = textOf(e, "target");
            if (b.target.empty())
                continue;
            b.device = textOf(e, "device");
            b.channel = intIn(e, "channel", 0, 0, 16);
            b.type = MidiMapType(wordIndex(e.getProperty("type", {}), kTypeWords));
            b.number = intIn(e, "number", 0, 0, 127);
            b.min = floatIn(e, "min", 0.0f, 0.0f, 1.0f);
            b.max = floatIn(e, "max", 1.0f, 0.0f, 1.0f);
            b.invert = project::getBool(e, "invert", false);
            b.encoding = MidiEncoding(wordIndex(e.getProperty("encoding", {}), kEncodingWords));
            const auto press = e.getProperty("press", {});
            b.press = press.isString() && press.toString() == "momentary" ? kPressMomentary : kPressToggle;
            b.step = floatIn(e, "step", kDefaultStep, kMinStep, kMaxStep);
            b.engaged = takeoverJump;
            b.discrete = discreteTest ? discreteTest(b.target) : false;
            list.push_back(std::move(b));
        }
    rebuildNoteMask();
    return true;
}

bool MidiMap::save() const { return routing::saveTable(file(), toJson()); }

void MidiMap::load() { fromJson(routing::loadTable(file())); }
} // namespace corvel::ui
