// "midi-map.json": the bindings, the takeover and the pad window. The file comes from outside
// (copied, edited by hand), so every value is read with a default and clamped to its range.

#include "corvel/io/Utf8Text.h"
#include "corvel/midi/MidiMap.h"

#include "RoutingFile.h"
#include "corvel/project/JsonGetters.h"
#include "corvel/project/SettingsFile.h"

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
int wordIndex(const project::SettingsFields& fields, const char* key, const char* const (&words)[N])
{
    const auto word = fields.text(key, {});
    for (size_t i = 0; i < N; ++i)
        if (word == words[i])
            return int(i);
    return 0;
}

int intIn(const project::SettingsFields& fields, const char* key, int fallback, int lo, int hi)
{
    return std::clamp(fields.integer(key, fallback), lo, hi);
}

float floatIn(const project::SettingsFields& fields, const char* key, float fallback, float lo, float hi)
{
    const double d = fields.number(key, fallback);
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
        e->setProperty("target", corvel::io::decodeUtf8(b.target));
        e->setProperty("device", corvel::io::decodeUtf8(b.device));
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

bool MidiMap::fromJson(const juce::var& root, const juce::String& source)
{
    if (! project::isJsonObject(root))
        return false;
    wasLoaded = true;
    list.clear();
    const project::SettingsFields fields(root, source);
    takeoverJump = fields.text("takeover", {}) == "jump";
    setPadSize(fields.integer("padRows", 4), fields.integer("padCols", 4));

    if (const auto* entries = root.getProperty("bindings", {}).getArray())
        for (int i = 0; i < entries->size(); ++i)
        {
            const auto& e = entries->getReference(i);
            if (! project::isJsonObject(e))
                continue;
            const auto binding = fields.nested(e, "bindings[" + juce::String(i) + "]");
            Binding b;
            b.target = binding.text("target", {}).toStdString();
            if (b.target.empty())
                continue;
            b.device = binding.text("device", {}).toStdString();
            b.channel = intIn(binding, "channel", 0, 0, 16);
            b.type = MidiMapType(wordIndex(binding, "type", kTypeWords));
            b.number = intIn(binding, "number", 0, 0, 127);
            b.min = floatIn(binding, "min", 0.0f, 0.0f, 1.0f);
            b.max = floatIn(binding, "max", 1.0f, 0.0f, 1.0f);
            b.invert = binding.flag("invert", false);
            b.encoding = MidiEncoding(wordIndex(binding, "encoding", kEncodingWords));
            b.press = binding.text("press", {}) == "momentary" ? kPressMomentary : kPressToggle;
            b.step = floatIn(binding, "step", kDefaultStep, kMinStep, kMaxStep);
            b.engaged = takeoverJump;
            b.discrete = discreteTest ? discreteTest(b.target) : false;
            list.push_back(std::move(b));
        }
    rebuildNoteMask();
    return true;
}

bool MidiMap::save() const { return routing::saveTable(file(), toJson()); }

void MidiMap::load() { fromJson(routing::loadTable(file()), file().getFullPathName()); }
} // namespace corvel::ui
