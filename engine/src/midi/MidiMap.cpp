#include "corvel/midi/MidiMap.h"

#include <algorithm>
#include <cmath>

namespace corvel::ui
{
namespace
{
constexpr auto kRelaxed = std::memory_order_relaxed;

// Within one and a half controller steps, as a 32-bit float: a knob that passes the control's
// position between two of its own steps still picks it up.
constexpr float kPickupWindow = 0.011811024f;

bool validNote(int device, int note)
{
    return device >= 0 && device < MidiMap::kDevices && note >= 0 && note < MidiMap::kNotes;
}

bool validType(int32_t type) { return type >= MidiMap::Event::kController && type <= MidiMap::Event::kPressure; }

bool hasNumber(MidiMapType t) { return t == MidiMapType::Cc || t == MidiMapType::Note; }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

/** The signed detent count a relative encoder sends. */
int detents(MidiEncoding encoding, int value)
{
    switch (encoding)
    {
    case MidiEncoding::SignedBit:
        return (value & 64) != 0 ? -(value % 64) : value % 64;
    case MidiEncoding::BinOffset:
        return value - 64;
    case MidiEncoding::TwosComp:
        return value < 64 ? value : value - 128;
    case MidiEncoding::Absolute:
        break;
    }
    return 0;
}

bool looksLikeEncoder(int value) { return value <= 4 || (value >= 63 && value <= 65) || value >= 124; }
} // namespace

bool MidiMap::isNoteBound(int device, int note) const
{
    if (! validNote(device, note))
        return false;
    return (noteBits[device][note / 64].load(kRelaxed) >> (note % 64)) & 1u;
}

// ---- learning ------------------------------------------------------------------------------

void MidiMap::startLearn(const std::string& id)
{
    learningNow = true;
    learnId = id;
    armed.store(true, kRelaxed);
}

void MidiMap::cancelLearn()
{
    if (! learningNow)
        return;
    learningNow = false;
    learnId.clear();
    armed.store(false, kRelaxed);
}

// ---- the binding list ----------------------------------------------------------------------

int MidiMap::assign(const Binding& partial, const std::string& target)
{
    removeTarget(target);
    Binding b;
    b.device = partial.device;
    b.channel = partial.channel;
    b.type = partial.type;
    b.number = partial.number;
    b.target = target;
    b.engaged = true;
    b.discrete = discreteTest ? discreteTest(target) : false;
    list.push_back(std::move(b));
    rebuildNoteMask();
    return int(list.size()) - 1;
}

void MidiMap::removeTarget(const std::string& id)
{
    const auto end = std::remove_if(list.begin(), list.end(), [&](const Binding& b) { return b.target == id; });
    if (end == list.end())
        return;
    list.erase(end, list.end());
    rebuildNoteMask();
}

void MidiMap::removeAt(int index)
{
    if (index < 0 || index >= int(list.size()))
        return;
    list.erase(list.begin() + index);
    rebuildNoteMask();
}

void MidiMap::clearAll()
{
    if (list.empty())
        return;
    list.clear();
    rebuildNoteMask();
}

MidiMap::Binding* MidiMap::bindingAt(int index)
{
    return index >= 0 && index < int(list.size()) ? &list[size_t(index)] : nullptr;
}

const MidiMap::Binding* MidiMap::bindingAt(int index) const
{
    return index >= 0 && index < int(list.size()) ? &list[size_t(index)] : nullptr;
}

int MidiMap::indexOfTarget(const std::string& id) const
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].target == id)
            return int(i);
    return -1;
}

void MidiMap::setDeviceNames(std::vector<std::string> names)
{
    devices = std::move(names);
    // Named bindings listen at their device's index, which may have moved.
    rebuildNoteMask();
}

int MidiMap::deviceIndex(const std::string& name) const
{
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i] == name)
            return int(i);
    return -1;
}

void MidiMap::applyTakeover()
{
    for (auto& b : list)
        b.engaged = takeoverJump;
}

void MidiMap::setPadSize(int r, int c)
{
    rows = std::clamp(r, 1, 8);
    cols = std::clamp(c, 1, 8);
}

void MidiMap::setDiscreteTest(DiscreteTest test)
{
    discreteTest = std::move(test);
    for (auto& b : list)
        b.discrete = discreteTest ? discreteTest(b.target) : false;
}

void MidiMap::rebuildNoteMask()
{
    uint64_t bits[kDevices][2] = {};
    for (const auto& b : list)
    {
        if (b.type != MidiMapType::Note || b.number < 0 || b.number >= kNotes)
            continue;
        const uint64_t bit = uint64_t(1) << (b.number % 64);
        const int word = b.number / 64;
        if (b.device.empty())
        {
            for (auto& d : bits)
                d[word] |= bit;
            continue;
        }
        const int d = deviceIndex(b.device);
        if (d >= 0 && d < kDevices)
            bits[d][word] |= bit;
    }
    for (int d = 0; d < kDevices; ++d)
        for (int w = 0; w < 2; ++w)
            noteBits[d][w].store(bits[d][w], kRelaxed);
}

// ---- events --------------------------------------------------------------------------------

bool MidiMap::matches(const Binding& b, const Event& ev) const
{
    if (int32_t(b.type) != ev.type)
        return false;
    if (hasNumber(b.type) && b.number != ev.number)
        return false;
    if (b.channel != 0 && b.channel != ev.channel)
        return false;
    return b.device.empty() || (ev.device >= 0 && ev.device == deviceIndex(b.device));
}

bool MidiMap::handle(const Event& ev, const CurrentValue& currentValue, std::vector<Action>& out)
{
    out.clear();
    if (learningNow)
    {
        // Releasing the pad or key that is to be learnt must not complete the learn.
        if (ev.release || ! validType(ev.type))
            return true;
        Binding partial;
        if (ev.device >= 0 && ev.device < int(devices.size()))
            partial.device = devices[size_t(ev.device)];
        partial.channel = std::clamp(ev.channel, 0, 16);
        partial.type = MidiMapType(ev.type);
        partial.number = hasNumber(partial.type) ? std::clamp(ev.number, 0, 127) : 0;
        const std::string target = learnId;
        learningNow = false;
        learnId.clear();
        armed.store(false, kRelaxed);
        assign(partial, target);
        return true;
    }

    bool matched = false;
    for (size_t i = 0; i < list.size(); ++i)
    {
        auto& b = list[i];
        if (! matches(b, ev))
            continue;
        matched = true;
        const float current = currentValue ? currentValue(b.target) : 0.0f;
        Action a;
        const bool acts = b.type == MidiMapType::Note ? (actNote(b, ev, current, a), ! a.target.empty())
                                                      : actValue(b, ev, current, a);
        if (! acts)
            continue;
        a.bindingIndex = int32_t(i);
        out.push_back(std::move(a));
    }
    return matched;
}

void MidiMap::actNote(Binding& b, const Event& ev, float current, Action& a) const
{
    const bool noteOn = ! ev.release && ev.value > 0;
    a.fromNote = true;
    if (b.press == kPressMomentary)
    {
        a.value = noteOn != b.invert ? b.max : b.min;
    }
    else
    {
        if (! noteOn)
            return;
        a.value = current > (b.min + b.max) / 2.0f ? b.min : b.max;
    }
    a.target = b.target;
}

bool MidiMap::actValue(Binding& b, const Event& ev, float current, Action& a) const
{
    float t = 0.0f;
    if (b.encoding == MidiEncoding::Absolute)
    {
        if (b.type == MidiMapType::Cc)
        {
            auto& count = looksLikeEncoder(ev.value) ? b.encoderLikeCount : b.otherValueCount;
            count = std::min(count + 1, 1000);
        }
        t = clamp01(float(ev.value) / (b.type == MidiMapType::Bend ? 16383.0f : 127.0f));
        b.lastValue = t;
        b.hasLastValue = true;
        if (! b.engaged && ! b.discrete)
        {
            const float span = b.max - b.min;
            const float p = std::fabs(span) < 1e-6f ? 0.0f : clamp01((current - b.min) / span);
            const float q = b.invert ? 1.0f - t : t;
            if (! takeoverJump && std::fabs(q - p) > kPickupWindow)
                return false;
            b.engaged = true;
        }
    }
    else
    {
        t = clamp01(current + float(detents(b.encoding, ev.value)) * b.step);
        b.lastValue = t;
        b.hasLastValue = true;
    }
    a.target = b.target;
    a.value = clamp01(b.min + (b.max - b.min) * (b.invert ? 1.0f - t : t));
    a.fromNote = false;
    return true;
}

bool MidiMap::pickupPosition(const std::string& target, float& out) const
{
    const auto* b = bindingAt(indexOfTarget(target));
    if (b == nullptr || ! b->hasLastValue || b->engaged || b->discrete || b->encoding != MidiEncoding::Absolute)
        return false;
    out = b->min + (b->max - b->min) * (b->invert ? 1.0f - b->lastValue : b->lastValue);
    return true;
}

// ---- descriptions --------------------------------------------------------------------------

std::string MidiMap::noteName(int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    const int n = std::clamp(note, 0, 127);
    return std::string(names[n % 12]) + std::to_string(n / 12 - 2);
}

std::string MidiMap::describe(const Binding& b)
{
    std::string text;
    switch (b.type)
    {
    case MidiMapType::Cc:
        text = "CC " + std::to_string(b.number);
        break;
    case MidiMapType::Note:
        text = noteName(b.number);
        break;
    case MidiMapType::Bend:
        text = "BEND";
        break;
    case MidiMapType::Pressure:
        text = "PRESS";
        break;
    }
    if (b.channel != 0)
        text += " ch" + std::to_string(b.channel);
    return text;
}

std::string MidiMap::bindingLabel(const std::string& target) const
{
    const auto* b = bindingAt(indexOfTarget(target));
    return b != nullptr ? describe(*b) : std::string();
}
} // namespace corvel::ui
