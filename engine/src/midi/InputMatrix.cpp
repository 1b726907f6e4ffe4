#include "corvel/midi/InputMatrix.h"

#include "RoutingFile.h"
#include "corvel/project/JsonGetters.h"
#include "corvel/project/SettingsFile.h"

#include <algorithm>
#include <cmath>

namespace corvel::ui
{
namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;
}

InputMatrix::InputMatrix()
{
    for (int i = 0; i < kPlayers; ++i)
    {
        routes[i].store(-1, kRelaxed);
        hear[i].store(false, kRelaxed);
        peaks[i].store(0.0f, kRelaxed);
    }
}

// ---- resolving ---------------------------------------------------------------------------

ChannelPair InputMatrix::validate(ChannelPair pair) const
{
    const int32_t n = count.load(kRelaxed);
    const bool fits = pair.first >= 0 && pair.first < kMaxChannels && pair.first + (pair.stereo ? 2 : 1) <= n;
    return fits ? pair : ChannelPair{};
}

ChannelPair InputMatrix::resolvedPair(int player) const
{
    const Link& l = links[player];
    return l.follows.load(kRelaxed) ? ChannelPair{ defaultFirst, defaultStereo }
                                    : ChannelPair{ l.first.load(kRelaxed), l.stereo.load(kRelaxed) };
}

void InputMatrix::rebuild()
{
    uint64_t mask = 0;
    for (int i = 0; i < kPlayers; ++i)
    {
        const ChannelPair pair = validate(resolvedPair(i));
        routes[i].store(pair.routeWord(), kRelaxed);
        if (pair.first >= 0)
        {
            mask |= uint64_t(1) << pair.first;
            if (pair.stereo)
                mask |= uint64_t(1) << (pair.first + 1);
        }
    }
    used.store(mask, kRelaxed);
    if (onChange)
        onChange();
}

// ---- message-thread setters ----------------------------------------------------------------

void InputMatrix::setChannelCount(int32_t n)
{
    n = std::clamp(n, 0, kMaxChannels);
    if (n == count.load(kRelaxed))
        return;
    count.store(n, kRelaxed);
    if (! loaded && defaultFirst < 0 && n > 0)
    {
        defaultFirst = 0;
        defaultStereo = n >= 2;
    }
    // What the musician heard belongs to the old device; a new one starts silent.
    clearHear();
    rebuild();
}

void InputMatrix::setLink(int player, ChannelPair pair)
{
    if (! isPlayer(player))
        return;
    Link& l = links[player];
    l.follows.store(false, kRelaxed);
    l.first.store(pair.first, kRelaxed);
    l.stereo.store(pair.stereo, kRelaxed);
    rebuild();
}

void InputMatrix::setFollowsDefault(int player)
{
    if (! isPlayer(player) || links[player].follows.load(kRelaxed))
        return;
    links[player].follows.store(true, kRelaxed);
    rebuild();
}

void InputMatrix::setDefault(ChannelPair pair)
{
    if (pair == defaultInput())
        return;
    defaultFirst = pair.first;
    defaultStereo = pair.stereo;
    rebuild();
}

void InputMatrix::setHear(int player, bool on)
{
    if (isPlayer(player))
        hear[player].store(on, kRelaxed);
}

void InputMatrix::clearHear()
{
    for (auto& h : hear)
        h.store(false, kRelaxed);
}

// ---- queries -------------------------------------------------------------------------------

bool InputMatrix::followsDefault(int player) const
{
    return ! isPlayer(player) || links[player].follows.load(kRelaxed);
}

ChannelPair InputMatrix::link(int player) const
{
    if (! isPlayer(player))
        return {};
    return { links[player].first.load(kRelaxed), links[player].stereo.load(kRelaxed) };
}

ChannelPair InputMatrix::route(int player) const
{
    return isPlayer(player) ? ChannelPair::fromRouteWord(routes[player].load(kRelaxed)) : ChannelPair{};
}

bool InputMatrix::isHeard(int player) const { return isPlayer(player) && hear[player].load(kRelaxed); }

bool InputMatrix::anyHeard() const
{
    for (int i = 0; i < kPlayers; ++i)
        if (hear[i].load(kRelaxed) && routes[i].load(kRelaxed) >= 0)
            return true;
    return false;
}

float InputMatrix::peak(int player) const { return isPlayer(player) ? peaks[player].load(kRelaxed) : 0.0f; }

// ---- audio thread --------------------------------------------------------------------------

InputChannels InputMatrix::channelsFor(int player, const float* const* inputs, int numInputs) const
{
    if (! isPlayer(player) || inputs == nullptr || numInputs < 1)
        return {};
    const ChannelPair r = ChannelPair::fromRouteWord(routes[player].load(kRelaxed));
    if (r.first < 0 || r.first >= numInputs)
        return {};
    InputChannels c;
    c.left = inputs[r.first];
    c.right = r.stereo && r.first + 1 < numInputs ? inputs[r.first + 1] : c.left;
    return c;
}

bool InputMatrix::meterBlock(const float* const* inputs, int numInputs, int numSamples, LiveInputs& out)
{
    out.fill({});
    if (inputs == nullptr || numInputs <= 0 || numSamples <= 0)
    {
        for (auto& p : peaks)
            p.store(p.load(kRelaxed) * kPeakFall, kRelaxed);
        return false;
    }

    const int n = std::min(numInputs, kMaxChannels);
    const uint64_t mask = used.load(kRelaxed);
    float levels[kMaxChannels] = {};
    for (int c = 0; c < n; ++c)
    {
        if (((mask >> c) & 1u) == 0 || inputs[c] == nullptr)
            continue;
        float level = 0.0f;
        for (int i = 0; i < numSamples; ++i)
            level = std::max(level, std::abs(inputs[c][i]));
        levels[c] = level;
    }

    bool handedOn = false;
    for (int i = 0; i < kPlayers; ++i)
    {
        float level = 0.0f;
        InputChannels ch;
        const ChannelPair r = ChannelPair::fromRouteWord(routes[i].load(kRelaxed));
        if (r.first >= 0 && r.first < n)
        {
            ch.left = inputs[r.first];
            level = levels[r.first];
            ch.right = ch.left;
            if (r.stereo && r.first + 1 < n && inputs[r.first + 1] != nullptr)
            {
                ch.right = inputs[r.first + 1];
                if (ch.right != ch.left) // one buffer behind both channels counts once
                    level = std::max(level, levels[r.first + 1]);
            }
        }
        peaks[i].store(std::max(peaks[i].load(kRelaxed) * kPeakFall, level), kRelaxed);
        if (ch.left != nullptr && hear[i].load(kRelaxed))
        {
            out[size_t(i)] = ch;
            handedOn = true;
        }
    }
    return handedOn;
}

// ---- file ----------------------------------------------------------------------------------

juce::File InputMatrix::file() { return routing::tableFile("inputs.json"); }

bool InputMatrix::save() const
{
    juce::Array<juce::var> list;
    for (int i = 0; i < kPlayers; ++i)
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty("player", i);
        entry->setProperty("follows", links[i].follows.load(kRelaxed));
        entry->setProperty("first", (int) links[i].first.load(kRelaxed));
        entry->setProperty("stereo", links[i].stereo.load(kRelaxed));
        list.add(juce::var(entry));
    }
    auto* root = new juce::DynamicObject();
    root->setProperty("defaultFirst", (int) defaultFirst);
    root->setProperty("defaultStereo", defaultStereo);
    root->setProperty("links", list);
    return routing::saveTable(file(), juce::var(root));
}

void InputMatrix::load()
{
    const juce::var root = routing::loadTable(file());
    if (root.isVoid())
        return;
    loaded = true;
    const project::SettingsFields fields(root, file().getFullPathName());
    defaultFirst = fields.integer("defaultFirst", -1);
    defaultStereo = fields.flag("defaultStereo", false);
    if (const auto* list = root.getProperty("links", {}).getArray())
    {
        for (int i = 0; i < list->size(); ++i)
        {
            const auto entry = fields.nested(list->getReference(i), "links[" + juce::String(i) + "]");
            const int player = entry.integer("player", -1);
            if (! isPlayer(player))
                continue;
            Link& l = links[player];
            l.follows.store(entry.flag("follows", true), kRelaxed);
            l.first.store(entry.integer("first", -1), kRelaxed);
            l.stereo.store(entry.flag("stereo", false), kRelaxed);
        }
    }
    rebuild();
}
} // namespace corvel::ui
