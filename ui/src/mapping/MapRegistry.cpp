#include "corvel/ui/mapping/MapRegistry.h"

#include "corvel/ui/widgets/Fader.h"
#include "corvel/ui/widgets/HFader.h"
#include "corvel/ui/widgets/IconButton.h"
#include "corvel/ui/widgets/Knob.h"
#include "corvel/ui/widgets/NumField.h"
#include "corvel/ui/widgets/Pill.h"
#include "corvel/ui/widgets/SelectField.h"
#include "corvel/ui/widgets/ViewChip.h"

#include <cmath>

namespace corvel::ui
{
namespace
{
float unit(float v) { return std::isnan(v) ? 0.0f : juce::jlimit(0.0f, 1.0f, v); }

/** Where value sits in [lo, hi], as 0..1; 0 for an empty range. */
float normalised(float value, float lo, float hi)
{
    const float span = hi - lo;
    if (std::abs(span) < 1.0e-9f)
        return 0.0f;
    return unit((value - lo) / span);
}
} // namespace

void MapRegistry::add(std::string id, std::string name, std::string group, MapTargetKind kind,
                      std::function<void(float)> set, std::function<float()> get, const juce::Component* control)
{
    Target target{ std::move(id), std::move(name), std::move(group), kind, std::move(set), std::move(get), control };
    const auto known = byId.find(target.id);
    std::size_t index = entries.size();
    if (known == byId.end())
    {
        byId.emplace(target.id, index);
        entries.push_back(std::move(target));
    }
    else
    {
        index = known->second;
        auto& old = entries[index];
        if (old.control != nullptr)
        {
            const auto mapped = byControl.find(old.control);
            if (mapped != byControl.end() && mapped->second == index)
                byControl.erase(mapped);
        }
        old = std::move(target);
    }
    if (const auto* widget = entries[index].control)
        byControl[widget] = index;
}

void MapRegistry::addFader(std::string id, std::string name, std::string group, Fader& fader)
{
    add(
        std::move(id), std::move(name), std::move(group), MapTargetKind::Continuous,
        [&fader](float v) { fader.setValue(v, true); }, [&fader] { return fader.getValue(); }, &fader);
}

void MapRegistry::addFader(std::string id, std::string name, std::string group, HFader& fader)
{
    add(
        std::move(id), std::move(name), std::move(group), MapTargetKind::Continuous,
        [&fader](float v) { fader.setValue(v, true); }, [&fader] { return fader.getValue(); }, &fader);
}

void MapRegistry::addKnob(std::string id, std::string name, std::string group, Knob& knob)
{
    add(
        std::move(id), std::move(name), std::move(group), MapTargetKind::Continuous,
        [&knob](float v) {
            knob.setValue(knob.getMinimum() + unit(v) * (knob.getMaximum() - knob.getMinimum()), true);
        },
        [&knob] { return normalised(knob.getValue(), knob.getMinimum(), knob.getMaximum()); }, &knob);
}

void MapRegistry::addNum(std::string id, std::string name, std::string group, NumField& field)
{
    add(
        std::move(id), std::move(name), std::move(group), MapTargetKind::Continuous,
        [&field](float v) {
            field.setValue(field.getMinimum() + unit(v) * (field.getMaximum() - field.getMinimum()), true);
        },
        [&field] { return normalised(field.getValue(), field.getMinimum(), field.getMaximum()); }, &field);
}

int MapRegistry::choiceIndex(float v, int count)
{
    if (count < 1)
        return -1;
    return static_cast<int>(std::round(static_cast<float>(count - 1) * unit(v))); // halves away from zero
}

void MapRegistry::addChoice(std::string id, std::string name, std::string group, SelectField& field)
{
    add(
        std::move(id), std::move(name), std::move(group), MapTargetKind::Continuous,
        [&field](float v) {
            const int index = choiceIndex(v, field.getItems().size());
            if (index < 0 || index == field.getSelected())
                return;
            field.setSelected(index);
            if (field.onChange)
                field.onChange(index);
        },
        [&field] {
            const int count = field.getItems().size();
            return count < 2 ? 0.0f : static_cast<float>(field.getSelected()) / static_cast<float>(count - 1);
        },
        &field);
}

void MapRegistry::addSwitch(std::string id, std::string name, std::string group, MapTargetKind kind,
                            std::function<bool()> isOn, std::function<void()>* click, const juce::Component* control)
{
    std::function<void(float)> set;
    if (kind == MapTargetKind::Toggle)
        set = [isOn, click](float v) {
            if ((v >= 0.5f) != isOn() && *click)
                (*click)();
        };
    else
        set = [click](float) {
            if (*click)
                (*click)();
        };
    add(
        std::move(id), std::move(name), std::move(group), kind, std::move(set), [isOn] { return isOn() ? 1.0f : 0.0f; },
        control);
}

void MapRegistry::addToggle(std::string id, std::string name, std::string group, Pill& pill)
{
    addSwitch(
        std::move(id), std::move(name), std::move(group), MapTargetKind::Toggle, [&pill] { return pill.isLit(); },
        &pill.onClick, &pill);
}

void MapRegistry::addToggle(std::string id, std::string name, std::string group, ViewChip& chip)
{
    addSwitch(
        std::move(id), std::move(name), std::move(group), MapTargetKind::Toggle, [&chip] { return chip.on; },
        &chip.onClick, &chip);
}

void MapRegistry::addToggle(std::string id, std::string name, std::string group, IconButton& button)
{
    addSwitch(
        std::move(id), std::move(name), std::move(group), MapTargetKind::Toggle, [&button] { return button.lit; },
        &button.onClick, &button);
}

void MapRegistry::addPress(std::string id, std::string name, std::string group, Pill& pill)
{
    addSwitch(
        std::move(id), std::move(name), std::move(group), MapTargetKind::Press, [&pill] { return pill.isLit(); },
        &pill.onClick, &pill);
}

void MapRegistry::addPress(std::string id, std::string name, std::string group, ViewChip& chip)
{
    addSwitch(
        std::move(id), std::move(name), std::move(group), MapTargetKind::Press, [&chip] { return chip.on; },
        &chip.onClick, &chip);
}

void MapRegistry::addPress(std::string id, std::string name, std::string group, IconButton& button)
{
    addSwitch(
        std::move(id), std::move(name), std::move(group), MapTargetKind::Press, [&button] { return button.lit; },
        &button.onClick, &button);
}

void MapRegistry::addAction(std::string id, std::string name, std::string group, std::function<void()> action)
{
    add(
        std::move(id), std::move(name), std::move(group), MapTargetKind::Press,
        [action = std::move(action)](float) {
            if (action)
                action();
        },
        {}, nullptr);
}

const MapRegistry::Target* MapRegistry::find(const std::string& id) const
{
    const auto it = byId.find(id);
    return it == byId.end() ? nullptr : &entries[it->second];
}

const MapRegistry::Target* MapRegistry::findByControl(const juce::Component* control) const
{
    const auto it = byControl.find(control);
    return it == byControl.end() ? nullptr : &entries[it->second];
}

void MapRegistry::set(const std::string& id, float v) const
{
    const auto* target = find(id);
    if (target == nullptr || ! target->set)
        return;
    switch (target->kind)
    {
    case MapTargetKind::Continuous:
        target->set(unit(v));
        break;
    case MapTargetKind::Toggle:
        target->set(v >= 0.5f ? 1.0f : 0.0f);
        break;
    case MapTargetKind::Press:
        if (v >= 0.5f)
            target->set(1.0f);
        break;
    }
}

float MapRegistry::value(const std::string& id) const
{
    const auto* target = find(id);
    if (target == nullptr || ! target->get)
        return 0.0f;
    return unit(target->get());
}

bool MapRegistry::isDiscrete(const std::string& id) const
{
    const auto* target = find(id);
    return target != nullptr && target->kind != MapTargetKind::Continuous;
}
} // namespace corvel::ui
