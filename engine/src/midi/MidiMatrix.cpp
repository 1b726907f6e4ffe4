#include "corvel/midi/MidiMatrix.h"

#include "RoutingFile.h"
#include "corvel/io/Utf8Text.h"
#include "corvel/project/JsonGetters.h"
#include "corvel/project/SettingsFile.h"

#include <algorithm>

namespace corvel::ui
{
namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr float kActivityFloor = 0.001f;
constexpr float kActivityFall = 0.9f;

std::vector<std::string> firstDevices(const std::vector<std::string>& names)
{
    const auto n = std::min(names.size(), size_t(MidiMatrix::kMaxDevices));
    return { names.begin(), names.begin() + (std::ptrdiff_t) n };
}

int32_t limitChannel(int32_t channel) { return std::clamp(channel, 0, 16); }
} // namespace

MidiMatrix::MidiMatrix()
{
    for (int i = 0; i < kPlayers; ++i)
    {
        routes[i].store(-1, kRelaxed);
        levels[i].store(0.0f, kRelaxed);
    }
}

void MidiMatrix::rebuild()
{
    for (int i = 0; i < kPlayers; ++i)
    {
        const Link& l = links[i];
        int32_t word = -1;
        if (l.on)
        {
            const int32_t index = indexOfDevice(l.device.empty() ? defaultDevice() : l.device);
            if (index >= 0)
                word = index * 32 + (l.channel & 31);
        }
        routes[i].store(word, kRelaxed);
    }
    if (onChange)
        onChange();
}

void MidiMatrix::setLink(int player, const std::string& deviceName, int32_t channel)
{
    if (! isPlayer(player))
        return;
    links[player] = { true, deviceName, limitChannel(channel) };
    rebuild();
}

void MidiMatrix::clearLink(int player)
{
    if (! isPlayer(player))
        return;
    links[player] = {};
    rebuild();
}

void MidiMatrix::setDefaultDevice(const std::string& name)
{
    if (name == defaultDevice())
        return;
    defaultName.publish(name);
    rebuild();
}

void MidiMatrix::setDevices(const std::vector<std::string>& names) { wanted = firstDevices(names); }

void MidiMatrix::setOpenDevices(const std::vector<std::string>& names)
{
    auto open = firstDevices(names);
    if (open == openDevices)
        return;
    openDevices = std::move(open);
    if (! loaded && defaultDevice().empty() && ! openDevices.empty())
        defaultName.publish(openDevices.front());
    rebuild();
}

int32_t MidiMatrix::indexOfDevice(const std::string& name) const
{
    if (name.empty())
        return -1;
    const auto n = std::min(openDevices.size(), size_t(kMaxDevices));
    for (size_t i = 0; i < n; ++i)
        if (openDevices[i] == name)
            return (int32_t) i;
    return -1;
}

bool MidiMatrix::isOn(int player) const { return isPlayer(player) && links[player].on; }

std::string MidiMatrix::device(int player) const { return isPlayer(player) ? links[player].device : std::string(); }

int32_t MidiMatrix::channel(int player) const { return isPlayer(player) ? links[player].channel : 0; }

bool MidiMatrix::notConnected(int player) const { return isOn(player) && routes[player].load(kRelaxed) < 0; }

MidiRoute MidiMatrix::route(int player) const
{
    return isPlayer(player) ? MidiRoute::fromRouteWord(routes[player].load(kRelaxed)) : MidiRoute{};
}

bool MidiMatrix::matches(int player, int32_t deviceIndex, int32_t channel) const
{
    if (! isPlayer(player))
        return false;
    const int32_t word = routes[player].load(kRelaxed);
    if (word < 0)
        return false;
    const MidiRoute r = MidiRoute::fromRouteWord(word);
    return r.device == deviceIndex && (r.channel == kOmni || r.channel == channel);
}

void MidiMatrix::flash(int player)
{
    if (isPlayer(player))
        levels[player].store(1.0f, kRelaxed);
}

void MidiMatrix::decayActivity()
{
    for (auto& level : levels)
    {
        // A note's flash from the MIDI input thread wins over a decay step taken at the same time.
        float v = level.load(kRelaxed);
        while (v > kActivityFloor && ! level.compare_exchange_weak(v, v * kActivityFall, kRelaxed))
        {
        }
    }
}

float MidiMatrix::activity(int player) const { return isPlayer(player) ? levels[player].load(kRelaxed) : 0.0f; }

// ---- file ----------------------------------------------------------------------------------

juce::File MidiMatrix::file() { return routing::tableFile("midi-routing.json"); }

bool MidiMatrix::save() const
{
    juce::Array<juce::var> list;
    for (int i = 0; i < kPlayers; ++i)
    {
        if (! links[i].on)
            continue;
        auto* entry = new juce::DynamicObject();
        entry->setProperty("player", i);
        entry->setProperty("device", corvel::io::decodeUtf8(links[i].device));
        entry->setProperty("channel", (int) links[i].channel);
        list.add(juce::var(entry));
    }
    juce::Array<juce::var> names;
    for (const auto& name : wanted)
        names.add(corvel::io::decodeUtf8(name));

    auto* root = new juce::DynamicObject();
    root->setProperty("defaultDevice", corvel::io::decodeUtf8(defaultDevice()));
    root->setProperty("links", list);
    root->setProperty("devices", names);
    return routing::saveTable(file(), juce::var(root));
}

void MidiMatrix::load()
{
    const juce::var root = routing::loadTable(file());
    if (root.isVoid())
        return;
    loaded = true;
    const project::SettingsFields fields(root, file().getFullPathName());
    defaultName.publish(fields.text("defaultDevice", "").toStdString());
    if (const auto* names = root.getProperty("devices", {}).getArray())
    {
        wanted.clear();
        for (int i = 0; i < names->size(); ++i)
            if (fields.isText(names->getReference(i), "devices[" + juce::String(i) + "]"))
                wanted.push_back(names->getReference(i).toString().toStdString());
    }
    if (const auto* list = root.getProperty("links", {}).getArray())
    {
        for (int i = 0; i < list->size(); ++i)
        {
            const auto entry = fields.nested(list->getReference(i), "links[" + juce::String(i) + "]");
            const int player = entry.integer("player", -1);
            if (! isPlayer(player))
                continue;
            Link& l = links[player];
            l.on = true;
            l.device = entry.text("device", "").toStdString();
            l.channel = limitChannel(entry.integer("channel", 0));
        }
    }
    rebuild();
}
} // namespace corvel::ui
